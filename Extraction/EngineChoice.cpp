#include "Extraction/EngineChoice.h"

namespace corvale {

Engine chooseEngine(const ArchiveFormat& format, bool wholeArchive, bool hasPassword)
{
    if (format.isRawStream())
        return Engine::libArchive;
    if (hasPassword)
        return Engine::libArchive;
    if (wholeArchive)
        return format.isZip() ? Engine::dittoTool : Engine::tarTool;
    return format.isZip() ? Engine::zipWriter : Engine::libArchive;
}

}  // namespace corvale
