// Every member that readZipDirectory lists, read both ways: streamed, and into memory under
// a preview limit. Reads may fail only with ZipEntryError, and the limits must hold while
// the data arrives, not only by what the directory declares.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"

#include <system_error>

using namespace corvale;

namespace {

// Small enough that ordinary fuzz inputs pass it, so that the limit is exercised.
constexpr std::uint64_t smallLimit = 4096;
// Members read per input; a forged directory can list thousands of copies of one member.
constexpr std::size_t membersRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    const std::filesystem::path& path = file.write(data, size);

    std::vector<ArchiveEntry> entries;
    try {
        entries = readZipDirectory(path);
    } catch (const ZipError&) {
        return 0;
    }

    std::size_t read = 0;
    for (const ArchiveEntry& entry : entries) {
        if (read++ == membersRead)
            break;

        std::uint64_t streamed = 0;
        bool streamFailed = false;
        try {
            streamZipEntry(entry, path, [&](std::span<const std::uint8_t> chunk) {
                fuzz::check(!chunk.empty() && chunk.size() <= zipChunkSize, "a chunk of the wrong size");
                streamed += chunk.size();
            });
            // Stored data is copied as is; DEFLATE cannot expand beyond its ratio.
            if (entry.method == 0)
                fuzz::check(streamed == entry.compressedSize, "stored member delivered another length");
            else
                fuzz::check(streamed <= static_cast<std::uint64_t>(size) * 1032 + 1032, "DEFLATE expanded past its ratio");
        } catch (const ZipEntryError& error) {
            // A method the reader cannot decode at all is refused before any data.
            fuzz::check(error.code() == ZipEntryError::Code::damaged || (error.code() == ZipEntryError::Code::unsupported && !isDecodableZipEntry(entry)),
                        "stream failed with something other than damaged");
            streamFailed = true;
        } catch (const std::system_error&) {
            // Seeking is the only file-layer step that can refuse; offsets are checked before.
            fuzz::fail("a file-layer error while streaming");
        }

        for (const std::uint64_t limit : {smallLimit, previewSizeLimit}) {
            try {
                const std::vector<std::uint8_t> bytes = readZipEntry(entry, path, limit);
                fuzz::check(bytes.size() <= limit, "readZipEntry returned more than its limit");
                fuzz::check(!streamFailed && bytes.size() == streamed, "readZipEntry and streamZipEntry disagree");
            } catch (const ZipEntryError& error) {
                switch (error.code()) {
                case ZipEntryError::Code::unsupported:
                    fuzz::check(entry.isEncrypted || entry.isSymlink || (entry.method != 0 && entry.method != 8), "unsupported without a reason");
                    break;
                case ZipEntryError::Code::tooLarge:
                    fuzz::check(entry.uncompressedSize > limit || streamed > limit || streamFailed, "tooLarge for a member within the limit");
                    break;
                case ZipEntryError::Code::damaged:
                    fuzz::check(streamFailed, "readZipEntry damaged where the stream was not");
                    break;
                }
            } catch (const std::system_error&) {
                fuzz::fail("a file-layer error while reading");
            }
        }
    }
    return 0;
}
