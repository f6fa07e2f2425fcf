/*
 * Serves two requests, each of which starts another program through the injected launcher and
 * reports whether it started. Both postpone the idle exit on entry and again once the launcher
 * returns, so the exit callback runs only after a full quiet period.
 */
#include "CorvaleAgent/AgentService.h"

#include "Platform/Core/HandOffURL.h"
#include "Platform/Core/Logging.h"

#include <QProcess>
#include <QUrl>

namespace corvale {

AgentService::AgentService(std::optional<HostApplication> host, QString supportPageURL, DeferredTasks& tasks, Launcher launcher,
                           std::function<void()> exitProcess, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
    , supportPageURL_(std::move(supportPageURL))
    , tasks_(tasks)
    , launcher_(std::move(launcher))
    , exitProcess_(std::move(exitProcess))
{
}

bool AgentService::startDetached(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}

void AgentService::rearmIdleExit()
{
    if (idleExit_)
        tasks_.cancel(*idleExit_);
    idleExit_ = tasks_.schedule(idleDelay, [this] { exitProcess_(); });
}

bool AgentService::RequestExtraction(const QString& archivePath, const QStringList& items)
{
    // Each call stands for a client connecting, which keeps the agent alive on its own.
    rearmIdleExit();
    qCInfo(lcAgent, "Host app: %s", qUtf8Printable(host_ ? host_->path : QStringLiteral("not found")));
    if (!host_)
        return false;
    // Comes after the host check, so an empty path succeeds only when an application is known.
    if (archivePath.isEmpty())
        return true;
    const std::optional<QString> url = HandOffURL::build(archivePath, items);
    if (!url)
        return false;
    QString error;
    const bool started = launcher_(host_->executable, {*url}, error);
    // Counted again from here, since the launcher runs synchronously: if it took 5 seconds, the
    // exit comes 35 seconds after the call arrived, not 30.
    rearmIdleExit();
    if (!started)
        qCCritical(lcAgent, "Cannot open host app: %s", qUtf8Printable(error));
    return started;
}

bool AgentService::OpenSupportPage()
{
    rearmIdleExit();
    const QUrl page(supportPageURL_, QUrl::StrictMode);
    // Strict parsing rejects malformed text, but a relative address such as "help/page" is still
    // valid, so the scheme is tested too.
    if (!page.isValid() || page.scheme().isEmpty())
        return false;
    QString error;
    const bool started = launcher_(QStringLiteral("xdg-open"), {page.toString(QUrl::FullyEncoded)}, error);
    rearmIdleExit();
    if (!started)
        qCCritical(lcAgent, "Cannot open support page: %s", qUtf8Printable(error));
    return started;
}

}  // namespace corvale
