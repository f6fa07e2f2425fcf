// readArchiveEntry and streamArchiveEntry on arbitrary bytes, for the paths the listing
// gives and for paths it does not have. The limit holds by the bytes that arrive, not only
// by the header; failures are LibArchiveError or tooLarge, nothing else.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipEntryReader.h"

using namespace corvale;

namespace {

constexpr std::uint64_t smallLimit = 1024;
constexpr std::size_t pathsTried = 8;
// A stream of zeros reaches the sink in chunks; past this the sink stops it, as a caller
// would, so that a sparse map claiming terabytes costs no time.
constexpr std::uint64_t streamCap = 64u << 20;

struct StreamStopped {};

void readBothWays(const std::string& member, const std::filesystem::path& path)
{
    for (const std::uint64_t limit : {smallLimit, previewSizeLimit}) {
        try {
            const std::vector<std::uint8_t> bytes = readArchiveEntry(member, path, limit);
            fuzz::check(bytes.size() <= limit, "readArchiveEntry returned more than its limit");
        } catch (const LibArchiveError& error) {
            fuzz::check(error.code() != LibArchiveError::Code::cancelled, "cancelled without a flag");
            fuzz::check(error.code() != LibArchiveError::Code::passwordRequired || !error.wrong(), "a wrong password that nobody gave");
        } catch (const ZipEntryError& error) {
            fuzz::check(error.code() == ZipEntryError::Code::tooLarge, "a member error other than tooLarge");
        }
    }
    std::uint64_t streamed = 0;
    try {
        streamArchiveEntry(member, path, [&](std::span<const std::uint8_t> chunk) {
            fuzz::check(!chunk.empty() && chunk.size() <= zipChunkSize, "a chunk of the wrong size");
            streamed += chunk.size();
            if (streamed > streamCap)
                throw StreamStopped{};
        });
    } catch (const LibArchiveError& error) {
        fuzz::check(error.code() != LibArchiveError::Code::cancelled, "cancelled without a flag");
    } catch (const StreamStopped&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<std::string>& names = fuzz::archiveNames();
    const std::filesystem::path path = fuzz::writeNamedInput(names[data[0] % names.size()], data + 1, size - 1);

    std::vector<std::string> members = {"", "missing/member", "../x"};
    try {
        for (const ArchiveEntry& entry : listArchive(path, ArchiveFormat::of(path))) {
            if (members.size() == pathsTried)
                break;
            members.push_back(entry.path);
        }
    } catch (const LibArchiveError&) {
    }
    for (const std::string& member : members)
        readBothWays(member, path);

    CancellationFlag flag;
    flag.cancel();
    try {
        readArchiveEntry(members.back(), path, previewSizeLimit, &flag);
        fuzz::fail("a cancelled read that finished");
    } catch (const LibArchiveError& error) {
        fuzz::check(error.code() == LibArchiveError::Code::cancelled || error.code() == LibArchiveError::Code::failed, "a cancelled read with another error");
    }
    return 0;
}
