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
                                            std::function<void()> unavailable) const
{
    QDBusMessage message = agentCall(AgentProtocol::requestExtraction);
    message << archivePath << items;
    QPointer<QObject> weakReceiver(receiver);
    whenAnswered(bus_.asyncCall(message), [weakReceiver, unavailable = std::move(unavailable)](const QDBusPendingReply<bool>& reply) {
        if (reply.isError())
            logUnreachable(reply.error());
        else if (reply.value())
            return;
        if (weakReceiver)
            unavailable();
    });
}

void ExtractionRequester::openSupportPage() const
{
    whenAnswered(bus_.asyncCall(agentCall(AgentProtocol::openSupportPage)), [](const QDBusPendingReply<bool>& reply) {
        if (reply.isError())
            logUnreachable(reply.error());
    });
}

}  // namespace corvale
