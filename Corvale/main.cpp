#include "Corvale/AgentRegistration.h"
#include "Corvale/AppDelegate.h"
#include "Corvale/SingleInstance.h"
#include "Platform/Core/ApplicationProtocol.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/Translations.h"
#include "Platform/Gui/DesktopIdentity.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <cstring>

using namespace corvale;

int main(int argc, char** argv)
{
    // Asked from a terminal or by the man page's maker; anything else on the command line is a URL.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvale %s\n", CORVALE_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: corvale [URL...]\n"
                    "Without URLs, shows Corvale's information window; with the corvale: URLs that the preview\n"
                    "hands over, runs the extractions they ask for. A Corvale already running takes the URLs of\n"
                    "every later start.\n");
        return 0;
    }
    QApplication application(argc, argv);
    DesktopIdentity::apply(DesktopIdentity::application);
    Translations::install();
    QApplication::setQuitOnLastWindowClosed(false);
    const BundleInfo bundle = BundleInfo::current();
    QApplication::setApplicationVersion(bundle.shortVersion());

    QStringList urls = QCoreApplication::arguments();
    urls.removeFirst();
    // The bus starts us with this argument (the service file says so) for the Open or
    // Activate call it is about to deliver.
    const bool startedByBus = urls.removeAll(ApplicationProtocol::activatedByBusArgument) > 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    SingleInstance instance(bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt);
    if (instance.claim(urls) == SingleInstance::Role::forwarded)
        return 0;

    ServiceRegistration agentJob = ServiceRegistration::agent();
    ServiceRegistration applicationJob = ServiceRegistration::application();
    AppDelegate delegate(UpdateGate::shared(), agentJob,
                         AgentRegistration(agentJob, UserDefaults::application(), AgentRegistration::marker(BundleInfo::bundleRoot(), bundle),
                                           &applicationJob));
    delegate.setBundle(bundle);
    QObject::connect(&instance, &SingleInstance::openRequested, &delegate, &AppDelegate::openURLs);
    QObject::connect(&instance, &SingleInstance::activateRequested, &delegate, &AppDelegate::reopen);
    // The name goes first, so that a hand-off sent from now on starts a new process; one that
    // was already on its way is served before the decision is taken again.
    QObject::connect(&delegate, &AppDelegate::terminateRequested, &application, [&] {
        instance.release();
        QMetaObject::invokeMethod(
            &application,
            [&] {
                if (delegate.shouldTerminate())
                    QCoreApplication::quit();
                else
                    instance.claim({});
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &delegate, [&] {
        if (delegate.applicationShouldTerminateAfterLastWindowClosed())
            QCoreApplication::quit();
    });
    delegate.applicationDidFinishLaunching(startedByBus && urls.isEmpty() ? AppDelegate::Launch::byBus : AppDelegate::Launch::byUser);
    delegate.openURLs(urls);
    return application.exec();
}
