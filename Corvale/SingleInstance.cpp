/*
 * Settles which process runs and which hands over its URLs. claim() alternates between taking the
 * bus name and calling its owner, while the adaptor turns calls from later processes into signals
 * of SingleInstance.
 */
#include "Corvale/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace corvale {

namespace {

// A forward can meet an owner that is just ending; a few rounds settle who comes first.
constexpr int claimAttempts = 5;

}  // namespace

SingleInstance::SingleInstance(std::optional<QDBusConnection> bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    // Exporting looks for adaptors among the object's children, so this one must exist before
    // claim() registers the object.
    new ApplicationAdaptor(this);
}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Role SingleInstance::claim(const QStringList& urls)
{
    if (!bus_ || !bus_->isConnected())
        return Role::alone;
    // Done before the name is requested, because callers may arrive as soon as it is owned.
    if (!exported_)
        exported_ = bus_->registerObject(objectPath, this, QDBusConnection::ExportAdaptors);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        if (own())
            return Role::primary;
        if (forward(urls))
            return Role::forwarded;
    }
    return Role::alone;
}

bool SingleInstance::own()
{
    // Not queueing matters: a process that has forwarded its URLs must not inherit the name later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_->interface()->registerService(busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    owned_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return owned_;
}

bool SingleInstance::forward(const QStringList& urls)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, interfaceName,
                                                       urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!urls.isEmpty())
        call << urls;
    // Both methods take the platform data last, after the URLs if there are any.
    call << QVariantMap();
    // Blocks until the answer; an error reply counts as not forwarded, and claim() tries again.
    return bus_->call(call).type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::release()
{
    if (owned_ && bus_)
        bus_->interface()->unregisterService(busName);
    owned_ = false;
}

ApplicationAdaptor::ApplicationAdaptor(SingleInstance* instance) : QDBusAbstractAdaptor(instance), instance_(instance) {}

void ApplicationAdaptor::Activate(const QVariantMap&) { emit instance_->activateRequested(); }

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&) { emit instance_->openRequested(uris); }

void ApplicationAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}

}  // namespace corvale
