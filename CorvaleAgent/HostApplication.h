#pragma once

#include <QString>

#include <optional>

namespace corvale {

// The copy of the application the agent hands extractions to.
struct HostApplication {
    QString path;        // Corvale.app, or the desktop entry that named the application
    QString executable;  // its program; the bus starts it for a hand-off, as its registration says

    // The bundle three levels above the agent's own executable when that folder's extension
    // is exactly "app"; otherwise the application's desktop entry in the XDG data folders;
    // none when neither is there.
    static std::optional<HostApplication> locate(const QString& agentExecutable, const QString& desktopEntryPath);
    // The same for the running agent: /proc/self/exe and the installed desktop entry.
    static std::optional<HostApplication> locateForThisProcess();
    // The running process's executable, as the kernel names it; empty when unreadable.
    static QString ownExecutable();
};

}  // namespace corvale
