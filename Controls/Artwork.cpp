#include "Controls/Artwork.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a global function and cannot be used inside a namespace.
static void initArtworkOnce()
{
    Q_INIT_RESOURCE(Artwork);
}

namespace corvale {

void ensureArtwork()
{
    static const bool done = (initArtworkOnce(), true);
    (void)done;
}

}  // namespace corvale
