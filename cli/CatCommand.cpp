/*
 * Writes the bytes of one archive member to standard output. runCat checks the arguments, picks
 * the ZIP or the libarchive route by the archive's format, and turns exceptions from either into a
 * failure report and an exit status. Both routes use refusalFor to explain why an item cannot be
 * shown: the ZIP route before reading, the other only after its walk found nothing.
 */
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/Usage.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace corvale::cli {

namespace {

void writeToStandardOutput(std::span<const std::uint8_t> chunk)
{
    // writeAll gives zero or an error number. The callback returns nothing, so throwing is its way
    // to report a failed write.
    if (const int error = writeAll(STDOUT_FILENO, chunk))
        throw std::system_error(error, std::generic_category(), "write");
}

struct Refusal {
    std::string title;
    std::string message;
};

// Why an item path names no file whose bytes can be shown; none when it names one.
std::optional<Refusal> refusalFor(const ArchiveNode& root, const std::string& item, const std::string& archive)
{
    const std::string archiveName = quotedName(std::filesystem::path(archive).filename().string());
    const ArchiveNode* node = root.descendant(item);
    // A node that is neither a folder nor backed by an entry counts as missing, which also makes
    // the entry() access below valid.
    if (!node || (!node->isDirectory() && !node->entry()))
        return Refusal{"No such file in the archive", "Nothing in " + archiveName + " is named " + quotedName(item) + "."};
    if (node->isDirectory())
        return Refusal{"Not a file", quotedName(item) + " is a folder in " + archiveName + "."};
    // Links are refused, not followed to their target.
    if (node->entry()->isSymlink)
        return Refusal{"Not a file", quotedName(item) + " is a symbolic link in " + archiveName + "."};
    return std::nullopt;
}

// The ZIP tree is at hand before reading; libarchive finds out only by walking, so its tree
// is built only when the walk found nothing.
int catZipMember(const std::string& archive, const std::string& item)
{
    const NodeRef root = buildTree(readZipDirectory(std::filesystem::path(archive)));
    if (auto refusal = refusalFor(*root, item, archive))
        return reportFailure(refusal->title, refusal->message);
    // Both dereferences hold because refusalFor returned none: the node exists, is no folder and
    // has an entry.
    const ArchiveEntry& entry = *root->descendant(item)->entry();
    // Checked before streaming, so an unsupported member leaves standard output empty.
    if (!isReadableZipEntry(entry))
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    streamZipEntry(entry, std::filesystem::path(archive), writeToStandardOutput);
    return exitSuccess;
}

int catArchiveMember(const std::string& archive, const std::string& item)
{
    try {
        streamArchiveEntry(item, archive, writeToStandardOutput);
    } catch (const EntryNotFoundError&) {
        // The tree is a temporary that is gone after this condition; the refusal owns its strings
        // and outlives it.
        if (auto refusal = refusalFor(*buildTree(listArchiveEntries(archive)), item, archive))
            return reportFailure(refusal->title, refusal->message);
        // The listing shows an ordinary file under that name although the walk missed it, so no
        // refusal fits and the first error goes on to runCat.
        throw;
    }
    return exitSuccess;
}

}  // namespace

int runCat(const std::vector<std::string>& arguments)
{
    // Only in front: after the archive, "--help" is the name of a member.
    if (!arguments.empty() && isHelpOption(arguments[0]))
        return printHelp("cat");
    if (arguments.size() != 2)
        return usageError("cat takes an archive and one item path");
    const std::string& archive = arguments[0];
    const std::string& item = arguments[1];
    try {
        // The format is determined inside the try, so a failure there is reported like one from
        // reading.
        return ArchiveFormat::of(archive).isZip() ? catZipMember(archive, item) : catArchiveMember(archive, item);
    } catch (...) {
        return reportFailure(std::current_exception());
    }
}

}  // namespace corvale::cli
