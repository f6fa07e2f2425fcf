#include "PreviewPlugin.h"

#include "PreviewViewController.h"

namespace corvale {

QuickLookPreviewing* PreviewPlugin::makePreviewController(QWidget* parent)
{
    return new PreviewViewController(parent);
}

}  // namespace corvale
