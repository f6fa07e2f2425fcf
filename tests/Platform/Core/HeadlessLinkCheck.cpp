// A program shaped like the agent: QtCore, QtDBus and the core platform part, nothing of the
// GUI. It builds only while no header of Platform/Core reaches for QtGui, and the test beside
// it reads what it was linked against.
#include "Platform/Core/AgentProtocol.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/HandOffURL.h"
#include "Platform/Core/Logging.h"
#include "Platform/Core/PoolTask.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Core/UserDefaults.h"

#include <QCoreApplication>
#include <QDBusConnection>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const corvale::BundleInfo bundle = corvale::BundleInfo::current();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    qCInfo(lcAgent) << corvale::AgentProtocol::serviceName << bundle.shortVersion()
                    << corvale::sizeText(1234) << corvale::UserDefaults::applicationDomain << bus.isConnected();
    return 0;
}
