/*
 * Picks the engine for an extraction: the first matching test wins, so a ZIP with a password goes
 * to libArchive.
 */
#include "Extraction/EngineChoice.h"

namespace corvale {

Engine chooseEngine(const ArchiveFormat& format, bool wholeArchive, bool hasPassword)
{
    if (format.isRawStream())
        return Engine::libArchive;
    if (hasPassword)
        return Engine::libArchive;
    if (format.isZip())
        return Engine::zipWriter;
    return wholeArchive ? Engine::tarTool : Engine::libArchive;
}

}  // namespace corvale
