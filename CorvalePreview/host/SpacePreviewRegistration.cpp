#include "CorvalePreview/host/SpacePreviewRegistration.h"

#include "Platform/Core/BundleInfo.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvale {

namespace {

// What the bus runs for the name: this copy's preview while it exists. Once it is gone (the
// package purged, the build folder deleted), the file that names it would keep the name from
// the system's previewer for good, every Space failing; so the launcher removes the file and
// hands this call, and with the file gone every later one, to the previewer that the system's
// services folders name (its Exec= split by the shell, whose quoting the bus's follows). POSIX
// sh, grep, sed and head only: it outlives everything of ours but the file itself. One line,
// as the service file takes it.
QString launcherScript()
{
    return QStringLiteral(
               "preview=$1 ours=$2; "
               "[ -x \"$preview\" ] && exec \"$preview\" %1; "
               "rm -f \"$ours\"; "
               "dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:/usr/share; "
               "IFS=:; "
               "for dir in $dirs; do "
               "for file in \"$dir\"/dbus-1/services/*.service; do "
               "[ \"$file\" != \"$ours\" ] && grep -qx \"Name=%2\" \"$file\" && ! grep -qxF \"%3\" \"$file\" || continue; "
               "command=$(sed -n \"s/^Exec=//p\" \"$file\" | head -n 1); "
               "unset IFS; "
               "eval \"exec $command\"; "
               "done; "
               "done; "
               "echo \"corvale-space-preview: $preview is gone, and the system has no other previewer\" >&2; "
               "exit 1")
        .arg(SpacePreviewRegistration::serveFlag, SpacePreviewRegistration::busName,
             QString::fromUtf8(SpacePreviewRegistration::marker));
}

QString serviceFileIn(const QString& servicesFolder)
{
    return QDir(servicesFolder).filePath(SpacePreviewRegistration::busName + QStringLiteral(".service"));
}

// canonicalFilePath() is empty for a path that does not exist, so such a path is compared as it
// stands; otherwise two missing programs would both become empty and look equal.
QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

}  // namespace

SpacePreviewRegistration::SpacePreviewRegistration(QString jobDescription, QString executable, QString servicesFolder,
                                                   std::optional<QDBusConnection> bus)
    : executable_(executable)
    , files_(busName, std::move(jobDescription), QStringLiteral("/bin/sh"), servicesFolder, bus,
             {QStringLiteral("-c"), launcherScript(), QStringLiteral("corvale-space-preview"), executable, serviceFileIn(servicesFolder)})
    , bus_(std::move(bus))
{
}

SpacePreviewRegistration SpacePreviewRegistration::current()
{
    const QDir bundle(BundleInfo::bundleRoot());
    QDBusConnection bus = QDBusConnection::sessionBus();
    return SpacePreviewRegistration(bundle.filePath(QStringLiteral("share/corvale/com.ostrevan.corvale.space-preview.service")),
                                    QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), ServiceRegistration::userServicesFolder(),
                                    bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt);
}

SpacePreviewRegistration::Existing SpacePreviewRegistration::existingFile() const
{
    QFile file(serviceFilePath());
    if (!file.exists())
        return Existing::none;
    // A file we cannot read is not known to be ours, and what is not ours stays.
    if (!file.open(QIODevice::ReadOnly))
        return Existing::foreign;
    // The marker counts on whichever line it stands, with surrounding whitespace ignored, but it
    // must be the whole line.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed() == marker)
            return Existing::ours;
    }
    return Existing::foreign;
}

SpacePreviewRegistration::Owner SpacePreviewRegistration::owner() const
{
    if (!bus_)
        return {};
    const QDBusReply<bool> owned = bus_->interface()->isServiceRegistered(busName);
    if (!owned.isValid() || !owned.value())
        return {};
    const QDBusReply<uint> pid = bus_->interface()->servicePid(busName);
    // The name is owned but its process is unknown, so the holder counts as another previewer and
    // pid 0 keeps the number out of the message.
    if (!pid.isValid())
        return {Owner::Kind::other, 0};
    // The link target is empty when the process has ended or may not be inspected; that too counts
    // as another previewer.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid.value()));
    const bool corvale = !program.isEmpty() && canonical(program) == canonical(executable_);
    return {corvale ? Owner::Kind::corvale : Owner::Kind::other, qint64(pid.value())};
}

SpacePreviewRegistration::Outcome SpacePreviewRegistration::enable()
{
    const QString path = serviceFilePath();
    if (existingFile() == Existing::foreign)
        return {false, QStringLiteral("Space preview not enabled: %1 belongs to another previewer; "
                                      "remove it first if Corvale should answer Space in the file manager.")
                           .arg(path)};
    QString error;
    if (!files_.registerService(error))
        return {false, QStringLiteral("Space preview not enabled: %1").arg(error)};
    // Still a success, since the file is in place; only the wording changes. Nobody, or a running
    // copy of this program, gets the plain message below.
    if (const Owner holder = owner(); holder.kind == Owner::Kind::other) {
        const QString who = holder.pid ? QStringLiteral("another previewer (process %1)").arg(holder.pid) : QStringLiteral("another previewer");
        return {true, QStringLiteral("Space preview enabled (%1), but %2 holds %3 until it ends; "
                                     "after that, Space in the file manager opens Corvale’s preview.")
                          .arg(path, who, busName)};
    }
    return {true, QStringLiteral("Space preview enabled: Space in the file manager now opens archives in Corvale’s preview (%1).").arg(path)};
}

SpacePreviewRegistration::Outcome SpacePreviewRegistration::disable()
{
    const QString path = serviceFilePath();
    // Nothing of ours to remove is a success as well, so disabling twice does no harm; only our
    // own file reaches unregisterService().
    switch (existingFile()) {
    case Existing::none:
        return {true, QStringLiteral("Space preview was not enabled: there is no %1 to remove.").arg(path)};
    case Existing::foreign:
        return {true, QStringLiteral("Space preview was not enabled: %1 belongs to another previewer and stays.").arg(path)};
    case Existing::ours:
        break;
    }
    QString error;
    if (!files_.unregisterService(error))
        return {false, QStringLiteral("Space preview not disabled: %1").arg(error)};
    // A preview that the bus started earlier sees its file go and ends with its window.
    return {true, QStringLiteral("Space preview disabled: removed %1.").arg(path)};
}

}  // namespace corvale
