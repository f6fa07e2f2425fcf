#pragma once

#include <QIcon>
#include <QString>

namespace corvale {

// Which of the bundle's desktop entries a program's windows belong to. The desktop groups
// windows, picks their icon and matches them to launchers by this: on X11 through the class
// of WM_CLASS (and the entry's StartupWMClass), on Wayland through the app id, which Qt takes
// from the desktop file name. Every window also carries the bundle's icon, so that a window
// list shows it where no icon theme knows our name.
class DesktopIdentity {
public:
    static inline const QString application = QStringLiteral("com.ostrevan.corvale");
    static inline const QString preview = QStringLiteral("com.ostrevan.corvale.preview");

    // Called once, after the QGuiApplication is made and before its first window.
    static void apply(const QString& desktopEntry);
    // The bundle's artwork (share/icons/hicolor/scalable/apps), or the theme's icon of that
    // name when the bundle has none.
    static QIcon bundleIcon();
    static QString bundleIconPath(const QString& bundleRoot);
};

}  // namespace corvale
