// readZipDirectory on arbitrary bytes: it may list or throw its own errors, nothing else,
// and what it lists must be what its callers can rely on.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ZipDirectoryReader.h"

#include <system_error>

using namespace corvale;

namespace {

bool isValidUtf8(const std::string& text)
{
    // Names are decoded on the way in; whatever the bytes were, the text must be UTF-8.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    const std::filesystem::path& path = file.write(data, size);

    // The end-record search on its own, over the same bytes as a tail.
    if (const auto found = findEndRecord({data, size}))
        fuzz::check(*found + 22 <= size, "end record past the tail");

    try {
        const std::vector<ArchiveEntry> entries = readZipDirectory(path);
        // Every header is at least 46 bytes of the file, so a listing can never outgrow it.
        fuzz::check(entries.size() * 46 <= size, "more entries than the file can hold");
        for (const ArchiveEntry& entry : entries) {
            fuzz::check(isValidUtf8(entry.path), "a name that is not UTF-8");
            fuzz::check(entry.path.size() <= 65535 * 3, "a name longer than its field allows");
        }
    } catch (const ZipError& error) {
        fuzz::check(size >= 22 || error.code() == ZipError::Code::notAZip, "a short file that is not notAZip");
    } catch (const std::system_error&) {
        // The file layer's own failures travel on; on a memory file there should be none.
        fuzz::fail("a file-layer error on an in-memory file");
    }
    return 0;
}
