/*
 * Runs a dbus-daemon as a child process and takes its address from the first line it prints. Both
 * shorter constructors delegate to the list one, which uses the stock session setup for an empty
 * list and otherwise writes a configuration into the scratch folder. The destructor ends the
 * daemon before the members, and with them that folder, are destroyed.
 */
#include "tests/support/PrivateBus.h"

#include <sys/prctl.h>

#include <csignal>

namespace corvale::test {

PrivateBus::PrivateBus() : PrivateBus(QString(), QProcessEnvironment::systemEnvironment()) {}

PrivateBus::PrivateBus(const QString& servicesFolder, const QProcessEnvironment& environment)
    : PrivateBus(servicesFolder.isEmpty() ? QStringList() : QStringList{servicesFolder}, environment)
{
}

PrivateBus::PrivateBus(const QStringList& servicesFolders, const QProcessEnvironment& environment)
{
    const QString socketFolder = QString::fromStdString(scratch_.path().string());
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address")};
    if (servicesFolders.isEmpty()) {
        arguments << QStringLiteral("--session") << QStringLiteral("--address=unix:dir=") + socketFolder;
    } else {
        // No service of the system's may answer in our place.
        const auto configuration = scratch_ / "bus.conf";
        QString folders;
        for (const QString& folder : servicesFolders)
            folders += QStringLiteral("<servicedir>%1</servicedir>\n").arg(folder);
        // One arg call fills both places in a single pass, so a "%2" inside the socket path is not
        // replaced again.
        writeFile(configuration, QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                                "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                                                "%2"
                                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                                "<allow own=\"*\"/></policy>\n"
                                                "</busconfig>\n")
                                     .arg(socketFolder, folders)
                                     .toStdString());
        arguments << QStringLiteral("--config-file=") + QString::fromStdString(configuration.string());
    }
    daemon_.setProcessEnvironment(environment);
    // Runs in the child between fork and exec. The setting survives exec, and the signal comes
    // when the thread that started the daemon ends, so that thread must outlive the bus.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("dbus-daemon"), arguments);
    // Each wait is limited to five seconds; if either fails, the address stays empty, which is
    // what started() tests.
    if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // SIGTERM lets the daemon remove its socket; SIGKILL would leave it behind.
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
}

}  // namespace corvale::test
