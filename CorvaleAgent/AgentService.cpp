/*
 * Passes extraction requests on to the application and opens the support page, while a countdown
 * to the process's exit restarts with each request. A D-Bus call enters through one of the two
 * slots; an extraction is checked, turned into a URL and given to the opener, whose callback
 * carries the answer back, possibly after the slot has returned. The opener, launcher, task queue
 * and exit action are all supplied by the creator.
 */
#include "CorvaleAgent/AgentService.h"

#include "Platform/Core/ApplicationProtocol.h"
#include "Platform/Core/HandOffURL.h"
#include "Platform/Core/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace corvale {

// `tasks` is kept by reference and must outlive the service. No countdown runs until the first
// request arrives.
AgentService::AgentService(std::optional<HostApplication> host, QString supportPageURL, DeferredTasks& tasks, HostOpener openHost,
                           Launcher launcher, std::function<void()> exitProcess, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
    , supportPageURL_(std::move(supportPageURL))
    , tasks_(tasks)
    , openHost_(std::move(openHost))
    , launcher_(std::move(launcher))
    , exitProcess_(std::move(exitProcess))
{
}

bool AgentService::startDetached(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Success means only that the program started, not that it did its work; `error` is then left
    // untouched.
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}

AgentService::HostOpener AgentService::openThroughBus(QDBusConnection bus)
{
    // The call is asynchronous: the opener returns at once and `done` runs later from the event
    // loop. The connection is captured by value, so the opener does not depend on the caller's
    // copy.
    return [bus](const QString& url, Done done) {
        QDBusMessage call = QDBusMessage::createMethodCall(ApplicationProtocol::serviceName, ApplicationProtocol::objectPath,
                                                           ApplicationProtocol::interfaceName, ApplicationProtocol::open);
        call << QStringList{url} << QVariantMap();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            // The watcher has no parent and is still emitting its signal here, so it is deleted
            // later rather than at once.
            finished->deleteLater();
            const QDBusPendingReply<> reply = *finished;
            if (reply.isError())
                done(false, reply.error().message());
            else
                done(true, QString());
        });
    };
}

void AgentService::rearmIdleExit()
{
    // Cancelling first keeps a single countdown: requests at 0 and 20 seconds end the process at
    // 50, not at 30.
    if (idleExit_)
        tasks_.cancel(*idleExit_);
    idleExit_ = tasks_.schedule(idleDelay, [this] { exitProcess_(); });
}

void AgentService::requestExtraction(const QString& archivePath, const QStringList& items, std::function<void(bool)> reply)
{
    // Each call stands for a client connecting, which keeps the agent alive on its own.
    rearmIdleExit();
    qCInfo(lcAgent, "Host app: %s", qUtf8Printable(host_ ? host_->path : QStringLiteral("not found")));
    // Tested before the empty path, so an empty path without a known application answers false.
    if (!host_) {
        reply(false);
        return;
    }
    if (archivePath.isEmpty()) {
        reply(true);
        return;
    }
    // The application would resolve a relative path against a folder nobody chose.
    if (!QDir::isAbsolutePath(archivePath)) {
        qCWarning(lcAgent, "Not an absolute archive path: %s", qUtf8Printable(archivePath));
        reply(false);
        return;
    }
    const std::optional<QString> url = HandOffURL::build(archivePath, items);
    if (!url) {
        reply(false);
        return;
    }
    // `reply` moves into the callback because an asynchronous opener calls it after this method
    // has returned.
    openHost_(*url, [reply = std::move(reply)](bool delivered, const QString& error) {
        if (!delivered)
            qCCritical(lcAgent, "Cannot open host app: %s", qUtf8Printable(error));
        reply(delivered);
    });
    // Counts the idle time afresh from the opener's return, so time spent inside it is not held
    // against the agent.
    rearmIdleExit();
}

bool AgentService::RequestExtraction(const QString& archivePath, const QStringList& items)
{
    if (calledFromDBus()) {
        // Keeps QtDBus from sending this slot's own return value; the callback sends the real
        // answer. The connection and message are copied now because the call's context is valid
        // only while the slot runs.
        setDelayedReply(true);
        requestExtraction(archivePath, items, [bus = connection(), call = message()](bool answer) {
            bus.send(call.createReply(answer));
        });
        return false;
    }
    // Shared with the callback, which may run after this method has returned and its locals are
    // gone.
    auto answer = std::make_shared<bool>(false);
    requestExtraction(archivePath, items, [answer](bool given) { *answer = given; });
    return *answer;
}

bool AgentService::OpenSupportPage()
{
    rearmIdleExit();
    const QUrl page(supportPageURL_, QUrl::StrictMode);
    if (!page.isValid() || page.scheme().isEmpty())
        return false;
    QString error;
    // The address goes as one fully encoded argument. True means that xdg-open started, not that a
    // page appeared.
    const bool started = launcher_(QStringLiteral("xdg-open"), {page.toString(QUrl::FullyEncoded)}, error);
    rearmIdleExit();
    if (!started)
        qCCritical(lcAgent, "Cannot open support page: %s", qUtf8Printable(error));
    return started;
}

}  // namespace corvale
