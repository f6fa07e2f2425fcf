#include "CorvalePreview/PreviewResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a global function and cannot be used inside a namespace.
static void initPreviewResourcesOnce()
{
    Q_INIT_RESOURCE(CorvalePreview);
}

namespace corvale {

void ensurePreviewResources()
{
    static const bool done = (initPreviewResourcesOnce(), true);
    (void)done;
}

}  // namespace corvale
