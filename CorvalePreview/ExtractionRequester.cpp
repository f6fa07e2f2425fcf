#include "CorvalePreview/ExtractionRequester.h"

#include "Platform/Core/AgentProtocol.h"
#include "Platform/Core/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace corvale {

namespace {

QDBusMessage agentCall(const QString& method)
{
    return QDBusMessage::createMethodCall(AgentProtocol::serviceName, AgentProtocol::objectPath,
                                          AgentProtocol::interfaceName, method);
}

void logUnreachable(const QDBusError& error)
{
    logPlain(QStringLiteral("CorvalePreview: agent unreachable: ") + error.name() + QStringLiteral(": ") + error.message());
}

// A bus that is not there never answers an asynchronous call: say at once that it failed,
// so that a missing bus takes the path of an unreachable agent.
QDBusPendingCall send(const QDBusConnection& bus, const QDBusMessage& message)
{
    if (bus.isConnected())
        return bus.asyncCall(message);
    const QDBusError lost = bus.lastError().isValid()
                                ? bus.lastError()
                                : QDBusError(QDBusError::Disconnected, QStringLiteral("Not connected to the session bus"));
    return QDBusPendingCall::fromError(lost);
}

// The watcher belongs to no widget: a closed preview must not cut off the log line of a
// request it sent, and the reply must not keep the preview alive.
template <typename Handler>
void whenAnswered(const QDBusPendingCall& call, Handler handler)
{
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, handler = std::move(handler)] {
        const QDBusPendingReply<bool> reply = *watcher;
        watcher->deleteLater();
        handler(reply);
    });
}

}  // namespace

ExtractionRequester::ExtractionRequester(QDBusConnection bus) : bus_(std::move(bus)) {}

void ExtractionRequester::requestExtraction(const QString& archivePath, const QStringList& items, QObject* receiver,
                                            std::function<void(Failure)> unavailable, std::shared_ptr<const void> keepUntilAnswered) const
{
    QDBusMessage message = agentCall(AgentProtocol::requestExtraction);
    message << archivePath << items;
    QPointer<QObject> weakReceiver(receiver);
    whenAnswered(send(bus_, message), [weakReceiver, unavailable = std::move(unavailable),
                                       kept = std::move(keepUntilAnswered)](const QDBusPendingReply<bool>& reply) {
        // `kept` goes with the watcher, just after the answer.
        (void)kept;
        if (reply.isError())
            logUnreachable(reply.error());
        else if (reply.value())
            return;
        if (weakReceiver)
            unavailable(reply.isError() ? Failure::agentUnreachable : Failure::handOffRefused);
    });
}

void ExtractionRequester::openSupportPage() const
{
    whenAnswered(send(bus_, agentCall(AgentProtocol::openSupportPage)), [](const QDBusPendingReply<bool>& reply) {
        if (reply.isError())
            logUnreachable(reply.error());
    });
}

}  // namespace corvale
