/*
 * Picks the ZIP writer only for a ZIP archive opened without a password.
 */
#include "Extraction/EngineChoice.h"

namespace corvale {

Engine chooseEngine(const ArchiveFormat& format, bool hasPassword)
{
    if (format.isZip() && !hasPassword)
        return Engine::zipWriter;
    return Engine::libArchive;
}

}  // namespace corvale
