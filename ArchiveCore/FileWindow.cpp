#include "ArchiveCore/FileWindow.h"

#include <algorithm>

namespace corvale {

FileWindow FileWindow::inner(std::uint64_t start, std::uint64_t count) const
{
    const std::uint64_t begin = std::min(start, length);
    const std::uint64_t room = length - begin;
    // The offset of a window at the end of the largest file still fits: neither sum wraps.
    const std::uint64_t absolute = offset > toTheEnd - begin ? toTheEnd : offset + begin;
    return FileWindow(file, absolute, std::min(count, room));
}

}  // namespace corvale
