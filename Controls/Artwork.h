#pragma once

namespace corvale {

// Registers our compiled-in artwork (":/corvale/…": the error pictures, the product icon, the
// symbols). The resources live in a static library, whose initialiser the linker would
// otherwise drop; every control that draws our artwork calls this, and so may anyone else
// before using templateIcon(). Cheap after the first call.
void ensureArtwork();

}  // namespace corvale
