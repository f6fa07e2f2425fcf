#pragma once

#include "CorvaleAgent/DeferredTasks.h"
#include "CorvaleAgent/HostApplication.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvale {

// The agent's one service object: it turns the preview's extraction requests into hand-off
// URLs opened with the application, opens the support page, and ends the process once it
// has been idle for a while. D-Bus delivers every call on the main thread, so re-arming the
// idle exit needs no lock.
class AgentService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ostrevan.corvale.CorvaleAgentProtocol")

public:
    static constexpr std::chrono::seconds idleDelay{30};

    // Starts `program` with `arguments`, detached; false with the reason when it did not start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments, QString& error)>;

    AgentService(std::optional<HostApplication> host, QString supportPageURL, DeferredTasks& tasks, Launcher launcher,
                 std::function<void()> exitProcess, QObject* parent = nullptr);

    const std::optional<HostApplication>& host() const { return host_; }

    // The real launcher: QProcess, separate arguments, no shell.
    static bool startDetached(const QString& program, const QStringList& arguments, QString& error);

public slots:
    // True when the application was started with the hand-off; true and nothing started for
    // an empty archive path; false when no application is known, no URL can be formed or the
    // start failed.
    Q_SCRIPTABLE bool RequestExtraction(const QString& archivePath, const QStringList& items);
    // True when the desktop's handler for the support page was started.
    Q_SCRIPTABLE bool OpenSupportPage();

private:
    void rearmIdleExit();

    std::optional<HostApplication> host_;
    QString supportPageURL_;
    DeferredTasks& tasks_;
    Launcher launcher_;
    std::function<void()> exitProcess_;
    std::optional<DeferredTasks::Ticket> idleExit_;
};

}  // namespace corvale
