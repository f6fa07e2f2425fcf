#pragma once

namespace corvale {

// Registers the preview's compiled-in artwork (":/corvale/…"). The resources live in a
// static library, whose initialiser the linker would otherwise drop; every control that
// draws our artwork calls this, and so may anyone else before using templateIcon(). Cheap
// after the first call.
void ensurePreviewResources();

}  // namespace corvale
