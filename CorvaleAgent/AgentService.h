#pragma once

#include "CorvaleAgent/DeferredTasks.h"
#include "CorvaleAgent/HostApplication.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvale {

// The agent's one service object: it turns the preview's extraction requests into hand-off
// URLs handed to the application, opens the support page, and ends the process once it has
// been idle for a while. D-Bus delivers every call on the main thread, so re-arming the idle
// exit needs no lock.
class AgentService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ostrevan.corvale.CorvaleAgentProtocol")

public:
    static constexpr std::chrono::seconds idleDelay{30};

    // Starts `program` with `arguments`, detached; false with the reason when it did not start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments, QString& error)>;
    // Hands a hand-off URL to the application and calls `done` once, with whether it was
    // delivered and, when not, the reason.
    using Done = std::function<void(bool delivered, const QString& error)>;
    using HostOpener = std::function<void(const QString& url, Done done)>;

    AgentService(std::optional<HostApplication> host, QString supportPageURL, DeferredTasks& tasks, HostOpener openHost,
                 Launcher launcher, std::function<void()> exitProcess, QObject* parent = nullptr);

    const std::optional<HostApplication>& host() const { return host_; }

    // The real launcher: QProcess, separate arguments, no shell.
    static bool startDetached(const QString& program, const QStringList& arguments, QString& error);
    // The real opener: the application's org.freedesktop.Application.Open on `bus`, which
    // starts the application when it is not running. The URL travels in the message, so no
    // limit on the length of a program's arguments applies to it.
    static HostOpener openThroughBus(QDBusConnection bus);

    // The extraction hand-off: `reply` gets true once the application took the URL; true and
    // nothing handed over for an empty archive path; false when no application is known, the
    // path is not absolute, no URL can be formed (a NUL in a value) or the hand-over failed.
    void requestExtraction(const QString& archivePath, const QStringList& items, std::function<void(bool)> reply);

public slots:
    // requestExtraction over D-Bus: the answer is sent when the hand-over has ended. Called
    // directly, it returns the answer when the opener gave it at once, false otherwise.
    Q_SCRIPTABLE bool RequestExtraction(const QString& archivePath, const QStringList& items);
    // True when the desktop's handler for the support page was started.
    Q_SCRIPTABLE bool OpenSupportPage();

private:
    void rearmIdleExit();

    std::optional<HostApplication> host_;
    QString supportPageURL_;
    DeferredTasks& tasks_;
    HostOpener openHost_;
    Launcher launcher_;
    std::function<void()> exitProcess_;
    std::optional<DeferredTasks::Ticket> idleExit_;
};

}  // namespace corvale
