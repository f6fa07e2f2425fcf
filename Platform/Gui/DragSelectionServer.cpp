/*
 * Filters the application's native X11 events and answers selection requests for the drag's data
 * that carry CurrentTime. The constructor installs the filter only when there is an X11
 * connection, and the destructor removes it. For a matching request the filter resolves the target
 * atom to a format name, fetches the bytes, stores them in the requestor's property and then sends
 * the notification. Returning false leaves an event to Qt.
 */
#include "Platform/Gui/DragSelectionServer.h"

#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvale {

namespace {

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands replies over in malloc'ed memory that the caller must free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray nameOf(xcb_connection_t* connection, xcb_atom_t atom)
{
    const std::unique_ptr<xcb_get_atom_name_reply_t, FreeReply> reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length must be passed.
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

}  // namespace

DragSelectionServer::DragSelectionServer(const QMimeData* data) : data_(data)
{
    auto* connection = x11Connection();
    if (!connection)
        return;
    connection_ = connection;
    selection_ = atomNamed(connection, "XdndSelection");
    qGuiApp->installNativeEventFilter(this);
}

DragSelectionServer::~DragSelectionServer()
{
    // connection_ is set only where the filter was installed; the application object may already
    // be gone.
    if (connection_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool DragSelectionServer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !data_)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events that came through SendEvent; masking it lets the type match for
    // those too.
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
    // Requests stamped with a time are Qt's to answer, as the specification has them.
    if (request->selection != selection_ || request->time != XCB_CURRENT_TIME || request->property == xcb_atom_t(XCB_ATOM_NONE))
        return false;
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    const QString type = QString::fromLatin1(nameOf(connection, request->target));
    if (!data_->hasFormat(type))
        return false;
    // The data may take a moment: its files are written as the drag begins.
    const QByteArray bytes = data_->data(type);
    // Zeroed, so property stays None, which tells the requestor of a refusal unless data is stored
    // below.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.time = request->time;
    // No data (a write that failed) is refused, so that nothing is dropped.
    if (!bytes.isEmpty()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, request->target, 8, std::uint32_t(bytes.size()),
                            bytes.constData());
        notify.property = request->property;
    }
    // Sent after the property is written, since the requestor reads it once notified.
    xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
    return true;
}

}  // namespace corvale
