// corvale-preview FILE... — shows Corvale's archive preview in a window of its own, the way
// a file manager's preview service would, or the listing in the terminal without a display.
#include "CorvalePreview/QuickLookPreviewing.h"
#include "CorvalePreview/host/PreviewHost.h"
#include "CorvalePreview/host/TerminalListing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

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
    const QString plugin = QDir(QString::fromStdString(executableFolder())).filePath(QStringLiteral("../lib/plugins/libCorvalePreview.so"));
    loader.setFileName(QFileInfo(plugin).absoluteFilePath());
    auto* extension = qobject_cast<corvale::PreviewExtension*>(loader.instance());
    if (!extension)
        std::cerr << "corvale-preview: cannot load the preview plug-in: " << loader.errorString().toStdString() << '\n';
    return extension;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty() || files.front() == "--help" || files.front() == "-h") {
        std::fprintf(files.empty() ? stderr : stdout, "usage: corvale-preview FILE...\n");
        return files.empty() ? 2 : 0;
    }
    if (!displayAvailable())
        return listInTerminal(files);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvale-preview"));
    QApplication::setOrganizationName(QStringLiteral("ostrevan"));
    QPluginLoader loader;
    corvale::PreviewExtension* extension = loadExtension(loader);
    if (!extension)
        return 1;

    QStringList paths;
    for (const std::string& file : files)
        paths << QString::fromLocal8Bit(file.c_str());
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
