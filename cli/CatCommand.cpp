#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/Usage.h"

#include <system_error>
#include <unistd.h>

namespace corvale::cli {

namespace {

void writeToStandardOutput(std::span<const std::uint8_t> chunk)
{
    if (const int error = writeAll(STDOUT_FILENO, chunk))
        throw std::system_error(error, std::generic_category(), "write");
}

[[noreturn]] void throwNotFound()
{
    // The same failure libarchive's walk reports, so both kinds of archive read alike.
    throw LibArchiveError::failed("entry not found", ArchiveProblem::unreadable());
}

void catZipMember(const std::string& archive, const std::string& item)
{
    const NodeRef root = buildTree(readZipDirectory(archive));
    const ArchiveNode* node = root->descendant(item);
    if (!node || node->isDirectory() || !node->entry())
        throwNotFound();
    const ArchiveEntry& entry = *node->entry();
    if (!isReadableZipEntry(entry))
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    streamZipEntry(entry, archive, writeToStandardOutput);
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
        if (ArchiveFormat::of(archive).isZip())
            catZipMember(archive, item);
        else
            streamArchiveEntry(item, archive, writeToStandardOutput);
    } catch (...) {
        return reportFailure(std::current_exception());
    }
    return exitSuccess;
}

}  // namespace corvale::cli
