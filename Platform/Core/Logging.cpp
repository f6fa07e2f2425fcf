/*
 * Defines the three log categories and a direct stderr writer that puts text and newline into one
 * buffer before its single fwrite.
 */
#include "Platform/Core/Logging.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcPreview, "com.ostrevan.corvale.preview")
Q_LOGGING_CATEGORY(lcAgent, "com.ostrevan.corvale.agent")
Q_LOGGING_CATEGORY(lcApplication, "com.ostrevan.corvale")

namespace corvale {

void logPlain(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace corvale
