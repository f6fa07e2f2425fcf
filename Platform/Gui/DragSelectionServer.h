#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPointer>

class QMimeData;

namespace corvale {

// Serves the data of a drag of ours to a drop target on X11 that asks for it as it comes in.
// Qt's own X11 drag answers only a request stamped with the time of the drag's last move,
// which the XDND specification asks for; GTK 4 (GNOME Files 43 and later) asks with
// CurrentTime, gets nothing, and drops nothing. While one of these lives, such a request for
// the drag's selection and one of the data's types is answered here. Elsewhere (Wayland, the
// offscreen platform) it does nothing.
class DragSelectionServer : public QAbstractNativeEventFilter {
public:
    explicit DragSelectionServer(const QMimeData* data);
    ~DragSelectionServer() override;
    DragSelectionServer(const DragSelectionServer&) = delete;
    DragSelectionServer& operator=(const DragSelectionServer&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<const QMimeData> data_;
    void* connection_ = nullptr;
    unsigned selection_ = 0;
};

}  // namespace corvale
