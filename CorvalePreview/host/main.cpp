// corvale-preview FILE... — shows Corvale's archive preview in a window of its own, the way
// a file manager's preview service would, or the listing in the terminal without a display.
// corvale-preview --enable-space-preview / --disable-space-preview — lets Space in GNOME
// Files open the preview (or no longer); the session bus then starts this program with
// --serve-space-preview when the file manager asks for its previewer.
#include "CorvalePreview/QuickLookPreviewing.h"
#include "CorvalePreview/host/NautilusPreviewerAdaptor.h"
#include "CorvalePreview/host/PreviewHost.h"
#include "CorvalePreview/host/SpacePreviewRegistration.h"
#include "CorvalePreview/host/SpacePreviewService.h"
#include "CorvalePreview/host/TerminalListing.h"
#include "Platform/Core/PathConversion.h"
#include "Platform/Core/Translations.h"
#include "Platform/Gui/DesktopIdentity.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPluginLoader>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An explicit platform other than the desktop ones (offscreen, vnc, …) needs no display.
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return !qEnvironmentVariableIsEmpty("DISPLAY") || (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

std::string executableFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

int listInTerminal(const std::vector<std::string>& files)
{
    std::cerr << "corvale-preview: no display available; listing in the terminal instead\n";
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files.size() > 1)
            std::cout << (i ? "\n" : "") << files[i] << ":\n";
        if (!corvale::printTreeListing(files[i], std::cout, std::cerr))
            status = 1;
    }
    std::cout.flush();
    return status;
}

corvale::PreviewExtension* loadExtension(QPluginLoader& loader)
{
    const QString plugin = QDir(corvale::pathToQString(executableFolder())).filePath(QStringLiteral("../lib/plugins/libCorvalePreview.so"));
    loader.setFileName(QFileInfo(plugin).absoluteFilePath());
    auto* extension = qobject_cast<corvale::PreviewExtension*>(loader.instance());
    if (!extension)
        std::cerr << "corvale-preview: cannot load the preview plug-in: " << loader.errorString().toStdString() << '\n';
    return extension;
}

// An idle previewer gives its name back and ends; the bus starts it again at the next Space.
constexpr std::chrono::minutes idleTimeBeforeExit{5};

int changeSpacePreview(int argc, char** argv, bool enable)
{
    QCoreApplication application(argc, argv);
    corvale::SpacePreviewRegistration registration = corvale::SpacePreviewRegistration::current();
    const corvale::SpacePreviewRegistration::Outcome outcome = enable ? registration.enable() : registration.disable();
    std::fprintf(outcome.succeeded ? stdout : stderr, "%s\n", outcome.line.toLocal8Bit().constData());
    return outcome.succeeded ? 0 : 1;
}

// Started by the session bus for the file manager: the window opens when it asks.
int serveSpacePreview(QApplication& application, corvale::QuickLookPreviewing* controller)
{
    using corvale::SpacePreviewRegistration;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::cerr << "corvale-preview: no session bus to serve the file manager on\n";
        return 1;
    }
    corvale::PreviewHost host(controller, {}, nullptr, corvale::PreviewHost::ArrowKeys::reportToCaller);
    corvale::SpacePreviewService service(host, corvale::SpacePreviewService::builtInArchiveTypes(),
                                         [](const QUrl& file) { return QDesktopServices::openUrl(file); }, idleTimeBeforeExit);
    new corvale::NautilusPreviewerAdaptor(&service, bus, SpacePreviewRegistration::objectPath);
    // The object first: a call the bus held back while starting us arrives as soon as we own
    // the name.
    if (!bus.registerObject(SpacePreviewRegistration::objectPath, &service, QDBusConnection::ExportAdaptors)) {
        std::cerr << "corvale-preview: cannot register " << SpacePreviewRegistration::objectPath.toStdString() << " on the session bus\n";
        return 1;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = bus.interface()->registerService(
        SpacePreviewRegistration::busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        std::cerr << "corvale-preview: another previewer already answers Space in the file manager ("
                  << SpacePreviewRegistration::busName.toStdString() << " is taken)\n";
        return 1;
    }
    QObject::connect(&service, &corvale::SpacePreviewService::idle, &application, [&] {
        bus.interface()->unregisterService(SpacePreviewRegistration::busName);
        application.quit();
    });
    // --disable-space-preview takes effect at once: without our service file the bus would not
    // start us again, so we end as soon as no window of ours is open.
    const QString serviceFile = SpacePreviewRegistration::current().serviceFilePath();
    QFileSystemWatcher watcher;
    watcher.addPath(serviceFile);
    const auto endWhenDisabled = [&] {
        if (!QFileInfo::exists(serviceFile) && !host.isVisible()) {
            bus.interface()->unregisterService(SpacePreviewRegistration::busName);
            application.quit();
        }
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &application, [&] {
        // Rewritten by renaming a new file over it: the watch went with the old one.
        watcher.addPath(serviceFile);
        endWhenDisabled();
    });
    QObject::connect(&host, &corvale::PreviewHost::closed, &application, endWhenDisabled, Qt::QueuedConnection);
    // Qt says nothing when the bus goes away; a previewer without its bus has nobody to serve.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &application, [&] {
        if (!bus.isConnected() && !host.isVisible())
            application.quit();
    });
    busCheck.start(std::chrono::seconds(5));
    QApplication::setQuitOnLastWindowClosed(false);
    return application.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty() || files.front() == "--help" || files.front() == "-h") {
        std::fprintf(files.empty() ? stderr : stdout,
                     "usage: corvale-preview FILE...\n"
                     "       corvale-preview --enable-space-preview | --disable-space-preview\n");
        return files.empty() ? 2 : 0;
    }
    if (files.size() == 1 && files.front() == "--version") {
        std::printf("corvale-preview %s\n", CORVALE_VERSION);
        return 0;
    }
    const bool oneFlag = files.size() == 1;
    if (oneFlag && (files.front() == "--enable-space-preview" || files.front() == "--disable-space-preview"))
        return changeSpacePreview(argc, argv, files.front() == "--enable-space-preview");
    const bool serving = oneFlag && files.front() == corvale::SpacePreviewRegistration::serveFlag.toStdString();
    if (!displayAvailable()) {
        if (serving) {
            std::cerr << "corvale-preview: no display to show the preview on\n";
            return 1;
        }
        return listInTerminal(files);
    }

    QApplication application(argc, argv);
    corvale::DesktopIdentity::apply(corvale::DesktopIdentity::preview);
    QApplication::setOrganizationName(QStringLiteral("ostrevan"));
    // The plug-in runs in this process: the host's catalogue serves its texts too.
    corvale::Translations::install();
    QPluginLoader loader;
    corvale::PreviewExtension* extension = loadExtension(loader);
    if (!extension)
        return 1;
    if (serving)
        return serveSpacePreview(application, extension->makePreviewController(nullptr));

    QStringList paths;
    for (const std::string& file : files)
        paths << corvale::pathToQString(file);
    corvale::QuickLookPreviewing* controller = extension->makePreviewController(nullptr);
    corvale::PreviewHost host(controller, paths);
    host.show();
    // Started from a terminal or a file manager, the preview is what the user is looking at:
    // ask for the keyboard at once so Return, Space and the arrows work without a click.
    host.raise();
    host.activateWindow();
    host.showFile(0);
    return application.exec();
}
