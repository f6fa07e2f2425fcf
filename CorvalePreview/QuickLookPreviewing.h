#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvale {

// What a preview host sees of a preview: a view to put in its window, the entry it calls
// once per file, and the callback for the view going away. Pure virtual, so that a host
// that loads the plug-in needs none of the plug-in's symbols.
class QuickLookPreviewing {
public:
    using CompletionHandler = std::function<void(const std::optional<QString>& error)>;

    virtual ~QuickLookPreviewing() = default;
    virtual QWidget* previewView() = 0;
    virtual QSize preferredContentSize() const = 0;
    virtual void preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler) = 0;
    virtual void viewWillDisappear() = 0;
    // Escape first stops what the preview is busy with, when it is busy with something that
    // Escape stops (opening an archive inside the archive); true when it stopped something,
    // and the host then keeps its window open.
    virtual bool cancelCurrentWork() { return false; }
};

// The plug-in's one service: making the principal view controller.
class PreviewExtension {
public:
    virtual ~PreviewExtension() = default;
    // The controller is its own view; it belongs to `parent` (or to the caller when null).
    virtual QuickLookPreviewing* makePreviewController(QWidget* parent) = 0;
};

}  // namespace corvale

#define CorvalePreviewExtension_iid "com.ostrevan.corvale.PreviewExtension/1.0"
Q_DECLARE_INTERFACE(corvale::PreviewExtension, CorvalePreviewExtension_iid)
