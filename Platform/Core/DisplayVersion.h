#pragma once

#include <QString>

namespace corvale {

// A version with its build as people are shown it: "1.4 (131)", or "1.4.131" alone when the
// version already ends in its build. Build 0 (none known) is always named: "1.0 (0)". An
// empty version leaves the build alone: "131".
QString displayVersion(const QString& version, qint64 build);

}  // namespace corvale
