/*
 * Allocates a fresh controller on every call and keeps no pointer to it.
 */
#include "CorvalePreview/PreviewPlugin.h"

#include "CorvalePreview/PreviewViewController.h"

namespace corvale {

QuickLookPreviewing* PreviewPlugin::makePreviewController(QWidget* parent)
{
    return new PreviewViewController(parent);
}

}  // namespace corvale
