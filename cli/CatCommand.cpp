#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/Usage.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace corvale::cli {

namespace {

void writeToStandardOutput(std::span<const std::uint8_t> chunk)
{
    const std::uint8_t* data = chunk.data();
    std::size_t left = chunk.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

const ArchiveNode* nodeAtItemPath(const ArchiveNode& root, const std::string& item)
{
    const ArchiveNode* node = &root;
    forEachPathComponent(item, [&](std::string_view name) {
        if (node)
            node = node->child(name);
    });
    return node == &root ? nullptr : node;
}

[[noreturn]] void throwNotFound()
{
    // The same failure libarchive's walk reports, so both kinds of archive read alike.
    throw LibArchiveError::failed("entry not found", ArchiveProblem::unreadable());
}

void catZipMember(const std::string& archive, const std::string& item)
{
    const NodeRef root = buildTree(readZipDirectory(archive));
    const ArchiveNode* node = nodeAtItemPath(*root, item);
    if (!node || node->isDirectory() || !node->entry())
        throwNotFound();
    const ArchiveEntry& entry = *node->entry();
    if (entry.isEncrypted || entry.isSymlink || (entry.method != 0 && entry.method != 8))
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
        if (isZipArchive(archive))
            catZipMember(archive, item);
        else
            streamArchiveEntry(item, archive, writeToStandardOutput);
    } catch (...) {
        return reportFailure(std::current_exception());
    }
    return exitSuccess;
}

}  // namespace corvale::cli
