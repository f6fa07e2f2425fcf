// The engine's own ZIP writer on arbitrary bytes, extracting selected items and whole
// nodes into a guarded destination: whatever the archive says, nothing may appear or change
// outside the destination, no link and no half-written file may remain inside it, and the
// only failures are the readers' errors and the file layer's.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "Extraction/ZipWriter.h"

#include <csignal>
#include <sys/resource.h>
#include <system_error>

using namespace corvale;

namespace {

// A deflate bomb listed a hundred times over must not fill the machine's memory-backed
// temporary folder: past this a write fails with EFBIG, like a full disk would.
constexpr rlim_t largestFile = 32u << 20;
constexpr std::size_t largestListing = 64;

void limitFileSizes()
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {largestFile, largestFile};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

std::vector<std::string> itemsOf(const ArchiveNode& root, std::uint8_t choice)
{
    std::vector<std::string> items;
    std::vector<const ArchiveNode*> stack{&root};
    while (!stack.empty() && items.size() < 8) {
        const ArchiveNode* node = stack.back();
        stack.pop_back();
        for (const ArchiveNode* child : node->children()) {
            // Top-level items always; deeper ones as the input chooses.
            if (node == &root || (choice & 1))
                items.push_back(child->itemPath());
            stack.push_back(child);
        }
    }
    if (choice & 2)
        items.push_back(items.empty() ? "absent" : items.front());  // the same item twice
    if (choice & 4)
        items.push_back("/../" + (items.empty() ? std::string() : items.back()));
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    static fuzz::GuardedDestination guard;
    static const bool limited = (limitFileSizes(), true);
    (void)limited;
    if (size < 1)
        return 0;
    const std::uint8_t choice = data[0];
    const std::filesystem::path& archive = file.write(data + 1, size - 1);

    NodeRef root;
    try {
        std::vector<ArchiveEntry> entries = readZipDirectory(archive);
        if (entries.size() > largestListing)
            return 0;
        root = buildTree(std::move(entries));
    } catch (const ZipError&) {
        return 0;
    }

    const std::filesystem::path& destination = guard.reset();
    try {
        // Worker threads meet the pool's waits in a new order on every run, and with them the
        // coverage; a repeatable run keeps to one thread.
        ZipWriter writer(archive, (choice & 8) && !fuzz::repeatableRun() ? 3 : 1);
        const std::int64_t skipped = writer.writeItems(itemsOf(*root, choice), destination);
        fuzz::check(skipped >= 0, "a negative skipped count");
    } catch (const ZipError&) {
    } catch (const ZipEntryError& error) {
        fuzz::check(error.code() == ZipEntryError::Code::damaged, "the writer met a member it should have left out");
    } catch (const std::system_error&) {
    }
    guard.verify();

    if (choice & 16) {
        try {
            std::int64_t skipped = 0;
            writeZipNode(*root, archive, destination / "whole", skipped);
        } catch (const ZipEntryError& error) {
            fuzz::check(error.code() == ZipEntryError::Code::damaged, "the writer met a member it should have left out");
        } catch (const std::system_error&) {
        }
        guard.verify();
    }
    guard.clear();
    return 0;
}
