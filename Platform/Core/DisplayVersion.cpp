#include "Platform/Core/DisplayVersion.h"

namespace corvale {

QString displayVersion(const QString& version, qint64 build)
{
    // Build 0 stands for a missing or unreadable build, which "1.0" must not seem to name.
    const QString number = QString::number(build);
    if (build != 0 && version.endsWith(QLatin1Char('.') + number))
        return version;
    // No version to name: the build alone, not " (131)" with a space before it.
    if (version.trimmed().isEmpty())
        return number;
    return QStringLiteral("%1 (%2)").arg(version, number);
}

}  // namespace corvale
