// listArchive on arbitrary bytes under every name that changes how libarchive is set up
// (raw streams, compressed tars, detected formats), then the tree of what it lists. A
// listing either succeeds or fails with LibArchiveError; a set flag always wins. A stream
// decoded inside libarchive's reads lists as one decoded ahead on a thread of its own. A 7z
// whose headers show no encryption lists no encrypted member and fails for no encryption.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/SevenZipHeaderCheck.h"

using namespace corvale;

namespace {

// The listing, or the failure, as one comparable text.
std::string listingText(const std::filesystem::path& path, const ArchiveFormat& format)
{
    try {
        std::string text;
        for (const ArchiveEntry& entry : listArchive(path, format))
            text += entry.path + "\t" + std::to_string(entry.uncompressedSize) + "\t" +
                    std::to_string(entry.modified ? entry.modified.value().secondsSinceEpoch() : -1) + "\n";
        return text;
    } catch (const LibArchiveError& error) {
        return "failed: " + error.raw();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<std::string>& names = fuzz::archiveNames();
    const std::filesystem::path path = fuzz::writeNamedInput(names[data[0] % names.size()], data + 1, size - 1);
    const ArchiveFormat format = ArchiveFormat::of(path);
    const bool knownUnencrypted = sevenZipBytesHoldNoEncryption({data + 1, size - 1});
    fuzz::check(knownUnencrypted == sevenZipHoldsNoEncryption(path), "a 7z header check that depends on where the bytes are");

    try {
        const std::vector<ArchiveEntry> entries = listArchive(path, format);
        for (const ArchiveEntry& entry : entries)
            fuzz::check(!knownUnencrypted || !entry.isEncrypted, "an encrypted member in a 7z whose headers show no encryption");
        if (format.isRawStream())
            fuzz::check(entries.size() <= 1, "a raw stream with several members");
        for (const ArchiveEntry& entry : entries)
            fuzz::check(entry.compressedSize == 0 && entry.method == 0 && entry.localHeaderOffset == 0, "ZIP fields set by libarchive's lister");
        buildTree(entries);
    } catch (const LibArchiveError& error) {
        fuzz::check(error.code() == LibArchiveError::Code::failed, "a listing without a flag that was not a plain failure");
        fuzz::check(error.problem() == classifyMessage(error.raw()), "a failure whose problem is not its text's");
        fuzz::check(!knownUnencrypted || error.problem().kind() != ArchiveProblem::Kind::unsupportedEncryption,
                    "a 7z whose headers show no encryption failing for encryption");
    }

    setParallelThreadCount(1);
    const std::string inside = listingText(path, format);
    setParallelThreadCount(0);
    fuzz::check(inside == listingText(path, format), "a listing that depends on where the stream is decoded");

    CancellationFlag flag;
    flag.cancel();
    try {
        listArchive(path, format, &flag);
        fuzz::fail("a cancelled listing that finished");
    } catch (const LibArchiveError& error) {
        // Opening comes before the first poll, so an unopenable file still fails as such.
        fuzz::check(error.code() == LibArchiveError::Code::cancelled || error.code() == LibArchiveError::Code::failed, "a cancelled listing with another error");
    }
    return 0;
}
