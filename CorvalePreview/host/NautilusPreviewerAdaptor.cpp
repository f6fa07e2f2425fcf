/*
 * Passes the previewer's D-Bus calls on to a SpacePreviewService and the service's signals back to
 * the bus. It keeps no copy of the properties: reads ask the service each time, and changes go out
 * through propertyChanged().
 */
#include "CorvalePreview/host/NautilusPreviewerAdaptor.h"

#include "CorvalePreview/host/SpacePreviewService.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace corvale {

// The service is also the QObject parent, which is how Qt attaches an adaptor to the exported
// object, and it deletes the adaptor with itself.
NautilusPreviewerAdaptor::NautilusPreviewerAdaptor(SpacePreviewService* service, QDBusConnection bus, QString objectPath)
    : QDBusAbstractAdaptor(service), service_(service), bus_(std::move(bus)), objectPath_(std::move(objectPath))
{
    connect(service_, &SpacePreviewService::selectionEvent, this, &NautilusPreviewerAdaptor::SelectionEvent);
    connect(service_, &SpacePreviewService::visibleChanged, this,
            [this](bool visible) { propertyChanged(QStringLiteral("Visible"), visible); });
    connect(service_, &SpacePreviewService::parentHandleChanged, this,
            [this](const QString& handle) { propertyChanged(QStringLiteral("ParentHandle"), handle); });
}

bool NautilusPreviewerAdaptor::visible() const { return service_->visible(); }

QString NautilusPreviewerAdaptor::parentHandle() const { return service_->parentHandle(); }

void NautilusPreviewerAdaptor::ShowFile(const QString& uri, const QString& windowHandle, bool closeIfShowing)
{
    service_->showFile(uri, windowHandle, closeIfShowing);
}

// The token would let a Wayland compositor give us the focus; Qt takes one only from the
// environment at start, so the window asks for the focus as it does without one.
void NautilusPreviewerAdaptor::ShowFile(const QString& uri, const QString& windowHandle, bool closeIfShowing, const QString&)
{
    service_->showFile(uri, windowHandle, closeIfShowing);
}

void NautilusPreviewerAdaptor::Close() { service_->close(); }

void NautilusPreviewerAdaptor::propertyChanged(const QString& name, const QVariant& value)
{
    // Qt does not announce property changes of an adaptor by itself, so the standard signal is
    // built by hand.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed properties with their values, and the names of
    // those invalidated without one. The last list is empty because the new value is sent along.
    signal << interfaceName << QVariantMap{{name, value}} << QStringList();
    bus_.send(signal);
}

}  // namespace corvale
