#include "Extraction/ZipWriter.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/UniqueDestination.h"
#include "Extraction/ZipEntryWriter.h"

#include <unistd.h>

namespace corvale {

namespace {

// Ends the walk once a step has failed; the failure itself is in the pool.
struct WalkStopped {};

// Written as a folder: a folder node, or a file entry with members below it ("a/b", then
// "a/b/c"), which only a folder can hold; the later entries win, as in bsdtar. Below a link
// nothing is written.
bool writtenAsFolder(const ArchiveNode& node)
{
    return node.isDirectory() || (!node.children().empty() && !(node.entry() && node.entry()->isSymlink));
}

}  // namespace

ZipWriter::ZipWriter(std::filesystem::path archive, unsigned threads, ExtractionProgress* progress)
    : archive_(std::move(archive)), progress_(progress), pool_(threads == 0 ? static_cast<unsigned>(parallelThreadCount()) : threads)
{
}

std::uint64_t ZipWriter::nextStep()
{
    if (isCancelled(cancellationOf(progress_)) && !pool_.failed())
        pool_.recordFailure(steps_, std::make_exception_ptr(LibArchiveError::cancelled()));
    if (pool_.failed())
        throw WalkStopped{};
    return steps_++;
}

std::int64_t ZipWriter::writeItems(const std::vector<std::string>& items, const std::filesystem::path& folder)
{
    NodeRef root = buildTree(readZipDirectory(archive_));
    std::int64_t skipped = 0;
    try {
        for (const std::string& item : items) {
            // A path without names is the whole tree, which has no name to go under; the
            // libarchive writer drops such items too.
            const ArchiveNode* node = root->descendant(item);
            if (node && node != root.get())
                writeItem(*node, folder, skipped);
        }
    } catch (const WalkStopped&) {
    }
    finish();
    return skipped;
}

std::int64_t ZipWriter::writeArchive(const std::filesystem::path& target)
{
    wholeArchive_ = true;
    NodeRef root = buildTree(readZipDirectory(archive_));
    std::int64_t skipped = 0;
    try {
        for (const ArchiveNode* child : root->children())
            writeNode(*child, target / std::string(child->name()), skipped);
    } catch (const WalkStopped&) {
    }
    finish();
    return skipped;
}

void ZipWriter::writeItem(const ArchiveNode& node, const std::filesystem::path& folder, std::int64_t& skipped)
{
    // Files of earlier items may still be on their way to the disk, so the names already
    // handed out count as taken.
    const auto taken = [&](const std::filesystem::path& path) { return reservedFiles_.count(path) > 0 || somethingExistsAt(path); };
    const std::string name(node.name());
    if (!writtenAsFolder(node)) {
        // A name the file system refuses fails in its place in the order, like any step:
        // leaving by an exception would drop the tree while earlier files are still written.
        std::filesystem::path target;
        try {
            target = uniqueDestination(name, folder, false, taken);
        } catch (...) {
            pool_.recordFailure(nextStep(), std::current_exception());
            throw WalkStopped{};
        }
        reservedFiles_.insert(target);
        writeFile(node, target, skipped, OutputFile::Existing::keep);
        return;
    }
    const std::uint64_t step = nextStep();
    std::filesystem::path target;
    try {
        target = createFreshFolder(name, folder, taken);
    } catch (...) {
        pool_.recordFailure(step, std::current_exception());
        throw WalkStopped{};
    }
    written_.record(step, target, true);
    writeFolder(node, target, skipped);
}

void ZipWriter::writeNode(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped, OutputFile::Existing existing)
{
    if (!writtenAsFolder(node)) {
        writeFile(node, target, skipped, existing);
        return;
    }
    const std::uint64_t step = nextStep();
    try {
        if (!somethingExistsAt(target)) {
            createFolders(target);
            written_.record(step, target, true);
        } else
            createFolders(target);
    } catch (...) {
        pool_.recordFailure(step, std::current_exception());
        throw WalkStopped{};
    }
    writeFolder(node, target, skipped);
}

void ZipWriter::writeFolder(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped)
{
    if (progress_)
        progress_->addEntry();
    for (const ArchiveNode* child : node.children())
        writeNode(*child, target / std::string(child->name()), skipped);
    if (const ArchiveEntry* entry = node.entry(); entry && entry->isDirectory && (entry->modified || entry->permissions != 0))
        folderFinishes_.push_back({target, entry->modified, entry->permissions, steps_});
}

void ZipWriter::writeFile(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped, OutputFile::Existing existing)
{
    const ArchiveEntry* entry = node.entry();
    if (!entry || !(wholeArchive_ ? isDecodableZipEntry(*entry) : isReadableZipEntry(*entry))) {
        ++skipped;
        return;
    }
    const std::uint64_t step = nextStep();
    // A link is a leaf of the tree: nothing below it is ever written, so none can lead out.
    if (entry->isSymlink) {
        pool_.submit(step, [this, step, entry, target] {
            writeZipSymbolicLink(*entry, archive_, target, progress_);
            written_.record(step, target, false);
        });
        return;
    }
    pool_.submit(step, [this, step, entry, target, existing] {
        writeZipEntry(*entry, archive_, target, existing, progress_);
        written_.record(step, target, false);
    });
}

void ZipWriter::finish()
{
    const std::optional<OrderedTaskPool::Failure> failure = pool_.finish();
    if (failure)
        written_.removeAfter(failure->index);
    // Written in order, a folder would have got its date right after its last child; so it
    // gets one exactly when everything inside it came before the failure.
    for (const FolderFinish& finish : folderFinishes_) {
        if (failure && finish.endIndex > failure->index)
            continue;
        if (finish.modified)
            setModificationTime(finish.folder, finish.modified.value().secondsSinceEpoch());
        applyFolderPermissions(finish.folder, finish.permissions);
    }
    folderFinishes_.clear();
    if (failure)
        std::rethrow_exception(failure->error);
}

void writeZipNode(const ArchiveNode& node, const std::filesystem::path& archive, const std::filesystem::path& target, std::int64_t& skipped)
{
    ZipWriter writer(archive, 1);
    try {
        writer.writeNode(node, target, skipped);
    } catch (const WalkStopped&) {
    }
    writer.finish();
}

}  // namespace corvale
