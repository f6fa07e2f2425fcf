#pragma once

#include <QLoggingCategory>
#include <QString>

// One category per program, named after it, so QT_LOGGING_RULES can select them.
Q_DECLARE_LOGGING_CATEGORY(lcPreview)      // "com.ostrevan.corvale.preview"
Q_DECLARE_LOGGING_CATEGORY(lcAgent)        // "com.ostrevan.corvale.agent"
Q_DECLARE_LOGGING_CATEGORY(lcApplication)  // "com.ostrevan.corvale"

namespace corvale {

// A plain log line to standard error, unfiltered by categories ("CorvalePreview: agent
// unreachable: …"). One write per line so that concurrent lines do not interleave.
void logPlain(const QString& line);

}  // namespace corvale
