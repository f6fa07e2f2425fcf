#include "Platform/Gui/DesktopIdentity.h"

#include "Platform/Core/BundleInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace corvale {

void DesktopIdentity::apply(const QString& desktopEntry)
{
    // Qt's X11 windows take the class of WM_CLASS from the application name. No window of
    // ours goes untitled, so the name never shows as a title.
    QGuiApplication::setApplicationName(desktopEntry);
    QGuiApplication::setDesktopFileName(desktopEntry);
    QGuiApplication::setWindowIcon(bundleIcon());
}

QString DesktopIdentity::bundleIconPath(const QString& bundleRoot)
{
    return QDir(bundleRoot).filePath(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(application));
}

QIcon DesktopIdentity::bundleIcon()
{
    const QString path = bundleIconPath(BundleInfo::bundleRoot());
    if (QFileInfo(path).isFile()) {
        const QIcon icon(path);
        if (!icon.isNull())
            return icon;
    }
    return QIcon::fromTheme(application);
}

}  // namespace corvale
