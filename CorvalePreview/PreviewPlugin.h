#pragma once

#include "CorvalePreview/QuickLookPreviewing.h"

#include <QObject>

namespace corvale {

// The plug-in's entry: libCorvalePreview.so, loaded by the host with QPluginLoader, hands
// out one PreviewViewController per request.
class PreviewPlugin : public QObject, public PreviewExtension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CorvalePreviewExtension_iid)
    Q_INTERFACES(corvale::PreviewExtension)
public:
    QuickLookPreviewing* makePreviewController(QWidget* parent) override;
};

}  // namespace corvale
