#include "CorvaleAgent/AgentService.h"
#include "Platform/Core/AgentProtocol.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/Logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

// The session bus starts the agent when a client first calls its name; it serves calls until
// it has been idle for half a minute and then ends, to be started again by the next call. It
// hands extractions to the application on the same bus, which starts the application too.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    corvale::TimerTasks tasks;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCCritical(lcAgent, "No session bus: %s", qUtf8Printable(bus.lastError().message()));
        return 1;
    }
    corvale::AgentService service(corvale::HostApplication::locateForThisProcess(), corvale::BundleInfo::current().supportPageURL(),
                                  tasks, corvale::AgentService::openThroughBus(bus), &corvale::AgentService::startDetached,
                                  [] { QCoreApplication::exit(0); });
    if (!bus.registerObject(corvale::AgentProtocol::objectPath, &service, QDBusConnection::ExportScriptableSlots)
        || !bus.registerService(corvale::AgentProtocol::serviceName)) {
        qCCritical(lcAgent, "Cannot serve %s: %s", qUtf8Printable(corvale::AgentProtocol::serviceName), qUtf8Printable(bus.lastError().message()));
        return 1;
    }
    return application.exec();
}
