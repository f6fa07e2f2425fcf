#include "CorvaleAgent/HostApplication.h"

#include "Platform/Core/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <unistd.h>

namespace corvale {

namespace {

const QString desktopEntryName = QStringLiteral("com.ostrevan.corvale.desktop");
constexpr int levelsUpToBundle = 3;

QString withoutLastComponent(const QString& path)
{
    const QString parent = QFileInfo(path).path();
    return parent == path ? QString() : parent;
}

}  // namespace

QString HostApplication::ownExecutable()
{
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    return QString::fromUtf8(buffer.data(), length);
}

std::optional<HostApplication> HostApplication::locate(const QString& agentExecutable, const QString& desktopEntryPath)
{
    if (!agentExecutable.isEmpty()) {
        // Resolved first, so that a link to the agent elsewhere still finds its own bundle.
        const QString resolved = QFileInfo(agentExecutable).canonicalFilePath();
        QString bundle = resolved.isEmpty() ? QDir::cleanPath(agentExecutable) : resolved;
        for (int level = 0; level < levelsUpToBundle; ++level)
            bundle = withoutLastComponent(bundle);
        if (!bundle.isEmpty() && QFileInfo(bundle).suffix() == QLatin1String("app"))
            return HostApplication{bundle, QDir(bundle).filePath(QStringLiteral("bin/corvale"))};
    }
    if (desktopEntryPath.isEmpty())
        return std::nullopt;
    const std::optional<QString> program = DesktopEntry::execProgram(desktopEntryPath);
    if (!program)
        return std::nullopt;
    return HostApplication{desktopEntryPath, *program};
}

std::optional<HostApplication> HostApplication::locateForThisProcess()
{
    const QString executable = ownExecutable();
    // The desktop entry is looked for only when the bundle is not found, as the lookup reads
    // folders the bundle case does not need.
    if (auto host = locate(executable, QString()))
        return host;
    return locate(QString(), DesktopEntry::locate(desktopEntryName));
}

}  // namespace corvale
