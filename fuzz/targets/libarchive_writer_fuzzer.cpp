// The libarchive writer on arbitrary bytes, for the whole archive and for selected items,
// with and without a password, into a guarded destination: nothing outside the destination
// may change, and inside it only folders and regular files may appear (symbolic links too
// for a whole archive; devices and pipes are left out), never a half-written file.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/UniqueDestination.h"

#include <csignal>
#include <sys/resource.h>
#include <system_error>

using namespace corvale;

namespace {

// 32 MiB, or 33554432 bytes, for any single file the process writes.
constexpr rlim_t largestFile = 32u << 20;

void limitFileSizes()
{
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the extraction has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {largestFile, largestFile};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Takes up to six listed paths; if the listing throws, none are added. Bits 2 and 4 of choice then
// add a path that climbs upwards and an absolute form of the first item, such as "/a/b" for "a/b".
std::vector<std::string> itemsFor(const std::filesystem::path& archive, std::uint8_t choice)
{
    std::vector<std::string> items;
    try {
        for (const ArchiveEntry& entry : listArchive(archive, ArchiveFormat::of(archive))) {
            if (items.size() == 6)
                break;
            items.push_back(entry.path);
        }
    } catch (const LibArchiveError&) {
    }
    if (choice & 2)
        items.push_back("../../outside");
    if (choice & 4)
        items.push_back(items.empty() ? "/" : "/" + items.front());
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::GuardedDestination guard;
    static const bool limited = (limitFileSizes(), true);
    (void)limited;
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[1];
    const std::vector<std::string>& names = fuzz::archiveNames();
    const std::filesystem::path archive = fuzz::writeNamedInput(names[data[0] % names.size()], data + 2, size - 2);

    const std::filesystem::path& destination = guard.reset();
    const std::vector<std::string> items = (choice & 1) ? itemsFor(archive, choice) : std::vector<std::string>();
    const std::optional<std::string> password = (choice & 8) ? std::optional<std::string>("secret") : std::nullopt;
    const DestinationFunction fresh = [&](const std::string& name, bool isDirectory) { return uniqueDestination(name, destination, isDirectory); };
    try {
        const std::int64_t skipped = extractWithLibArchive(items, archive, destination, password, fresh);
        fuzz::check(skipped >= 0, "a negative skipped count");
    } catch (const LibArchiveError& error) {
        fuzz::check(error.code() != LibArchiveError::Code::cancelled, "cancelled without a flag");
        fuzz::check(error.code() != LibArchiveError::Code::passwordRequired || error.wrong() == password.has_value(),
                    "a password verdict that does not fit the password given");
    } catch (const std::system_error&) {
    }
    guard.verify(items.empty());
    guard.clear();
    return 0;
}
