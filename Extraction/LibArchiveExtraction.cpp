#include "Extraction/LibArchiveExtraction.h"

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/MemberDataReader.h"
#include "ArchiveCore/MemberNames.h"
#include "ArchiveCore/PathComponents.h"
#include "Extraction/EntryTargets.h"
#include "Extraction/ExtractedLinks.h"
#include "ArchiveCore/ParallelWork.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/OrderedTaskPool.h"
#include "Extraction/OutputFile.h"
#include "Extraction/PieceQueue.h"
#include "Extraction/WrittenSteps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>
#include <unordered_set>

namespace corvale {

namespace {

using Components = std::vector<std::string>;

std::string errorText(struct archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? text : "";
}

// An encrypted member whose data failed with a password given: the password is to blame,
// unless libarchive says it cannot decrypt this kind of encryption at all.
ArchiveProblem encryptionProblem(std::string_view message)
{
    const ArchiveProblem problem = classifyMessage(message);
    return problem.kind() == ArchiveProblem::Kind::unsupportedEncryption ? problem : ArchiveProblem::encrypted();
}

// Traditional ZIP encryption checks a password against a single byte, so about one wrong
// password in 256 gets past the check and only the data shows it: bytes that fail to decode
// or to match their checksum under a password mean a wrong password, and the user is asked
// again rather than told the archive is damaged.
LibArchiveError encryptedDataFailure(const std::string& message)
{
    const ArchiveProblem problem = encryptionProblem(message);
    if (problem.kind() == ArchiveProblem::Kind::unsupportedEncryption)
        return LibArchiveError::failed(message, problem);
    return LibArchiveError::passwordRequired(true);
}

// The entry's read, write and execute bits as libarchive gives them; 0 for none.
unsigned recordedPermissions(struct archive_entry* entry)
{
    return static_cast<unsigned>(archive_entry_perm(entry)) & 0777u;
}

std::optional<std::int64_t> modificationOf(struct archive_entry* entry)
{
    if (!archive_entry_mtime_is_set(entry))
        return std::nullopt;
    return static_cast<std::int64_t>(archive_entry_mtime(entry));
}

const char* symbolicLinkText(struct archive_entry* entry)
{
    const char* text = archive_entry_symlink(entry);
    return text ? text : archive_entry_symlink_utf8(entry);
}

void throwIfCancelled(const ExtractionProgress* progress)
{
    if (isCancelled(cancellationOf(progress)))
        throw LibArchiveError::cancelled();
}

// Regular files are written by other threads while the reader decodes the next members.
// Files up to this size are held in memory whole; larger ones go over in pieces, with at most
// this much of one on its way.
constexpr std::uint64_t heldFileLimit = 256u << 10;
constexpr std::size_t streamedBytesLimit = 4u << 20;
constexpr std::size_t writerThreadLimit = 4;

unsigned writerThreads() { return static_cast<unsigned>(std::min(parallelThreadCount(), writerThreadLimit)); }

// Ends the walk once a writer has failed; the failure itself is in the pool.
struct WritersFailed {};

using BlockWriter = std::function<void(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)>;

// One call of extractWithLibArchive.
class LibArchiveExtraction {
public:
    LibArchiveExtraction(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                         const std::optional<std::string>& password, const DestinationFunction& destination, ExtractionProgress* progress)
        : archive_(archive), password_(password), progress_(progress), format_(ArchiveFormat::of(archive)), targets_(items, folder, destination),
          names_(archive), writers_(writerThreads())
    {
    }

    std::int64_t run()
    {
        if (targets_.selectsNothing())
            return 0;
        LibArchiveHandle handle = openArchive(archive_, format_.isRawStream(), password_);
        reader_ = &handle;
        handle_ = handle.get();
        try {
            for (; !writers_.failed(); ++position_) {
                throwIfCancelled(progress_);
                struct archive_entry* entry = handle.nextHeader();
                if (!entry)
                    break;
                extractEntry(entry);
            }
        } catch (...) {
            writers_.recordFailure(position_, std::current_exception());
        }
        finishWriters();
        // Links still waiting for their group's data never got it.
        for (const auto& [name, waiting] : waitingLinks_)
            skipped_ += static_cast<std::int64_t>(waiting.size());
        return skipped_;
    }

private:
    using Target = EntryTargets::Target;

    // The names the listing shows, which item paths name and files are written under.
    Components componentsOf(struct archive_entry* entry)
    {
        if (format_.isRawStream())
            return {format_.memberName};
        return pathComponents(names_.pathOf(handle_, entry));
    }

    // Where an earlier member that a hard link names was written in this run, if it was.
    std::optional<std::filesystem::path> linkedTarget(struct archive_entry* entry) const
    {
        if (!archive_entry_hardlink(entry))
            return std::nullopt;
        return targets_.writtenTargetOf(pathComponents(names_.linkTargetOf(handle_, entry)));
    }

    // The name a hard link gives its group, as the archive's cleaned path.
    static std::string groupNameOf(struct archive_entry* entry)
    {
        std::string name;
        for (const std::string& component : pathComponents(archive_entry_hardlink(entry)))
            name.append(name.empty() ? "" : "/").append(component);
        return name;
    }

    void extractEntry(struct archive_entry* entry)
    {
        const Components components = componentsOf(entry);
        const unsigned type = fileTypeOf(entry);
        std::optional<Target> target = targets_.targetFor(components, type == AE_IFDIR);
        if (target && canHandOver(entry, type, *target)) {
            if (static_cast<std::uint64_t>(archive_entry_size(entry)) <= heldFileLimit)
                handOver(entry, *target);
            else
                streamOver(entry, *target);
            return;
        }
        // Everything else may depend on what the writers have not written yet: a link to a
        // file, a folder where a file was, the same path twice. A folder or a new symbolic
        // link clear of them does not wait.
        const bool clear = target && (type == AE_IFDIR || isNewSymbolicLink(entry, type, target->path)) && !pendingAtOrAbove(target->path);
        if ((target && !clear) || archive_entry_hardlink(entry))
            waitForWriters();
        if (!target) {
            refillLinkedFile(entry);
            return;
        }
        if (!links_.canWriteAt(target->path)) {
            ++skipped_;  // it would be written through a link
            return;
        }
        const bool encrypted = archive_entry_is_encrypted(entry) != 0;
        if (type == AE_IFDIR) {
            writeFolder(entry, target->path);
        } else if (type == AE_IFREG || archive_entry_hardlink(entry)) {
            if (encrypted && !password_)
                throw LibArchiveError::passwordRequired(false);
            writeFile(entry, *target, encrypted);
        } else if (type == AE_IFLNK && targets_.wholeArchive() && !encrypted) {
            writeSymbolicLink(entry, target->path);
        } else {
            ++skipped_;
        }
    }

    bool canHandOver(struct archive_entry* entry, unsigned type, const Target& target) const
    {
        if (!writers_.hasThreads() || type != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_is_encrypted(entry))
            return false;
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
            return false;
        return links_.canWriteAt(target.path) && !pendingPaths_.count(target.path.native());
    }

    // A regular file whose bytes are read here and written by a writer thread, in its place
    // in the archive's order.
    void handOver(struct archive_entry* entry, Target& target)
    {
        ensureFolder(target.path.parent_path());
        if (!makeRoomForFile(target.path))
            return;
        std::vector<std::uint8_t> bytes;
        std::uint64_t copied = 0;
        const BlockWriter hold = [&](std::uint64_t offset, const std::uint8_t* data, std::size_t count) {
            // The member reader keeps blocks within a little of the header's size.
            if (offset + count > bytes.size())
                bytes.resize(static_cast<std::size_t>(offset + count));
            std::memcpy(bytes.data() + offset, data, count);
        };
        if (!copyData(entry, hold, false, copied))
            return;
        const std::uint64_t size = static_cast<std::uint64_t>(archive_entry_size(entry));
        const unsigned mode = creationMode(recordedPermissions(entry));
        const std::optional<std::int64_t> modified = modificationOf(entry);
        const OutputFile::Existing existing = targets_.existingPolicy(target);
        targets_.fileWritten(target);
        links_.fileWritten(target.path);
        pendingPaths_.insert(target.path.native());
        const std::uint64_t step = position_;
        writers_.submit(step, [this, step, path = target.path, bytes = std::move(bytes), size, mode, modified, existing] {
            OutputFile file(path, mode);
            if (!bytes.empty())
                file.writeAt(0, bytes.data(), bytes.size());
            finishWrittenFile(file, step, path, size, modified, existing);
        });
    }

    // On a writer thread: the file whole, dated and in its place, and counted.
    void finishWrittenFile(OutputFile& file, std::uint64_t step, const std::filesystem::path& path, std::uint64_t size,
                           const std::optional<std::int64_t>& modified, OutputFile::Existing existing)
    {
        file.truncate(size);
        if (modified)
            file.setModificationTime(*modified);
        file.commit(existing);
        written_.record(step, path, false);
        if (progress_)
            progress_->addEntry();
    }

    // A regular file too large to hold, read here and written by a writer thread as its
    // pieces come; the walk goes on once the last piece is on its way. A read that fails part
    // way leaves the file out, as one thread would.
    void streamOver(struct archive_entry* entry, Target& target)
    {
        ensureFolder(target.path.parent_path());
        if (!makeRoomForFile(target.path))
            return;
        const auto queue = std::make_shared<PieceQueue>(streamedBytesLimit);
        const std::uint64_t size = static_cast<std::uint64_t>(archive_entry_size(entry));
        const unsigned mode = creationMode(recordedPermissions(entry));
        const std::optional<std::int64_t> modified = modificationOf(entry);
        const OutputFile::Existing existing = targets_.existingPolicy(target);
        const std::uint64_t step = position_;
        pendingPaths_.insert(target.path.native());
        auto writer = std::make_shared<PieceQueue::Writer>(queue);
        writers_.submit(step, [this, step, path = target.path, writer, size, mode, modified, existing] {
            PieceQueue& pieces = writer->queue();
            OutputFile file(path, mode);
            while (const std::optional<PieceQueue::Piece> piece = pieces.pop())
                file.writeAt(piece->offset, piece->bytes.data(), piece->bytes.size());
            if (!pieces.complete())
                return;  // the read failed or the walk ended: the file goes with OutputFile
            finishWrittenFile(file, step, path, size, modified, existing);
        });
        writer.reset();  // the task holds it now, or dropped it already
        struct CloseOnUnwind {
            PieceQueue& queue;
            ~CloseOnUnwind() { queue.close(false); }
        } closer{*queue};
        bool writerGone = false;
        const BlockWriter send = [&](std::uint64_t offset, const std::uint8_t* data, std::size_t count) {
            if (!writerGone && !queue->push(offset, data, count))
                writerGone = true;
        };
        std::uint64_t copied = 0;
        if (!copyData(entry, send, false, copied))
            return;
        if (writerGone)
            throw WritersFailed{};  // its failure, or an earlier one, is in the pool
        targets_.fileWritten(target);
        links_.fileWritten(target.path);
        queue->close(true);
    }

    // Whether a file on its way stands at this path or at one of the folders above it; a
    // path too deep to look through counts as one.
    bool pendingAtOrAbove(const std::filesystem::path& path) const
    {
        if (pendingPaths_.empty())
            return false;
        constexpr int stepsUp = 64;
        std::filesystem::path at = path;
        for (int step = 0; step < stepsUp; ++step) {
            if (pendingPaths_.count(at.native()))
                return true;
            const std::filesystem::path parent = at.parent_path();
            if (parent.empty() || parent == at)
                return false;
            at = parent;
        }
        return true;
    }

    // A symbolic link for a path where nothing stands yet: making it depends on no file on
    // its way, unless one stands above it.
    bool isNewSymbolicLink(struct archive_entry* entry, unsigned type, const std::filesystem::path& path) const
    {
        if (type != AE_IFLNK || !writers_.hasThreads() || !targets_.wholeArchive() || archive_entry_is_encrypted(entry))
            return false;
        struct stat info;
        return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
    }

    void waitForWriters()
    {
        if (pendingPaths_.empty())
            return;
        writers_.waitIdle();
        pendingPaths_.clear();
        if (writers_.failed())
            throw WritersFailed{};
    }

    // The first failure in the archive's order is the call's. Written one after another,
    // nothing after it would exist: what the writers finished meanwhile goes again, and so
    // do the folders made for later members.
    void finishWriters()
    {
        const std::optional<OrderedTaskPool::Failure> failure = writers_.finish();
        if (!failure)
            return;
        written_.removeAfter(failure->index);
        std::rethrow_exception(failure->error);
    }

    void ensureFolder(const std::filesystem::path& folder)
    {
        // Most entries land in a folder an earlier one already made.
        if (knownFolders_.count(folder.native()))
            return;
        // A file still on its way may stand where a folder is to go: made in order, the
        // folder would fail.
        if (pendingAtOrAbove(folder))
            waitForWriters();
        if (writers_.hasThreads()) {
            // The outermost folder this makes, so that a failure of an earlier writer can
            // take it away again. A few steps up are enough for any real archive, and a path
            // of a hundred thousand folders is not walked up.
            constexpr int stepsUp = 32;
            std::error_code error;
            std::filesystem::path outermost = folder;
            for (int step = 0; step < stepsUp; ++step) {
                const std::filesystem::path parent = outermost.parent_path();
                if (parent.empty() || parent == outermost || knownFolders_.count(parent.native()) ||
                    std::filesystem::exists(std::filesystem::symlink_status(parent, error)))
                    break;
                outermost = parent;
            }
            const bool existed = std::filesystem::exists(std::filesystem::symlink_status(folder, error));
            createFolders(folder);
            if (!existed)
                written_.record(position_, outermost, true);
        } else {
            createFolders(folder);
        }
        knownFolders_.insert(folder.native());
    }

    void writeFolder(struct archive_entry* entry, const std::filesystem::path& target)
    {
        links_.makeRoomForFolder(target);
        ensureFolder(target);
        folderFinishes_.record(target, archive_entry_mtime_is_set(entry) ? OptionalArchiveTime(ArchiveTime(archive_entry_mtime(entry))) : std::nullopt,
                               recordedPermissions(entry));
        if (progress_)
            progress_->addEntry();
    }

    void writeSymbolicLink(struct archive_entry* entry, const std::filesystem::path& target)
    {
        const char* text = symbolicLinkText(entry);
        ensureFolder(target.parent_path());
        if (!text || !*text || !links_.makeSymbolicLink(target, text, modificationOf(entry))) {
            ++skipped_;
            return;
        }
        // Made while earlier files may still be on their way: a failure of one takes it away.
        if (writers_.hasThreads())
            written_.record(position_, target, false);
        if (progress_)
            progress_->addEntry();
    }

    void finishFile(OutputFile& file, struct archive_entry* entry, Target& target)
    {
        if (archive_entry_mtime_is_set(entry))
            file.setModificationTime(archive_entry_mtime(entry));
        file.commit(targets_.existingPolicy(target));
        targets_.fileWritten(target);
        if (progress_)
            progress_->addEntry();
    }

    // A regular file, or a hard link. A link usually brings no data and becomes a second name
    // of the file it names, when this run wrote that file. A link may also bring the data of
    // its whole group, as cpio puts it on the last name: then every name of the group gets it,
    // the ones written before it and the ones still waiting for it. A link whose bytes never
    // come is left out and counted at the end.
    // A file is to go where this run made a folder (the archive names the path twice; the
    // later entry wins, as in bsdtar): the folder goes when it is empty. A folder that holds
    // something keeps it, and the file is left out.
    bool makeRoomForFile(const std::filesystem::path& path)
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return true;
        waitForWriters();  // files on their way may be going into it
        if (::rmdir(path.c_str()) != 0) {
            ++skipped_;
            return false;
        }
        knownFolders_.erase(path.native());
        folderFinishes_.forget(path);
        return true;
    }

    void writeFile(struct archive_entry* entry, Target& target, bool encrypted)
    {
        ensureFolder(target.path.parent_path());
        if (!makeRoomForFile(target.path))
            return;
        OutputFile file(target.path, creationMode(recordedPermissions(entry)));
        std::uint64_t copied = 0;
        if (!copyData(entry, file, encrypted, copied))
            return;
        const bool isLink = archive_entry_hardlink(entry) != nullptr;
        const std::optional<std::filesystem::path> linked = linkedTarget(entry);
        if (isLink && copied == 0) {
            // The size a header gives a link is its target's; the bytes are the target's.
            if (linked && links_.makeHardLink(*linked, target.path))
                linkWritten(target);
            else
                waitingLinks_[groupNameOf(entry)].push_back(target);
            return;
        }
        if (archive_entry_size_is_set(entry))
            file.truncate(static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)));
        finishFile(file, entry, target);
        links_.fileWritten(target.path);
        if (isLink) {
            if (linked)
                links_.joinGroup(*linked, target.path);
            giveDataToWaitingLinks(groupNameOf(entry), target.path);
        }
    }

    void linkWritten(Target& target)
    {
        targets_.fileWritten(target);
        if (progress_)
            progress_->addEntry();
    }

    void giveDataToWaitingLinks(const std::string& group, const std::filesystem::path& file)
    {
        const auto found = waitingLinks_.find(group);
        if (found == waitingLinks_.end())
            return;
        for (Target& waiting : found->second) {
            if (links_.makeHardLink(file, waiting.path))
                linkWritten(waiting);
            else
                ++skipped_;
        }
        waitingLinks_.erase(found);
    }

    // A member outside the selection that brings the data of a link group one of whose names
    // was selected: the selected names get the data, which is theirs as much as this one's.
    void refillLinkedFile(struct archive_entry* entry)
    {
        if (!archive_entry_hardlink(entry) || !archive_entry_size_is_set(entry) || archive_entry_size(entry) <= 0)
            return;
        const std::string group = groupNameOf(entry);
        const std::optional<std::filesystem::path> linked = linkedTarget(entry);
        const bool written = linked && links_.holdsFile(*linked);
        const auto waiting = waitingLinks_.find(group);
        if (!written && (waiting == waitingLinks_.end() || waiting->second.empty()))
            return;
        const std::filesystem::path file = written ? *linked : waiting->second.front().path;
        ensureFolder(file.parent_path());
        OutputFile output(file, creationMode(recordedPermissions(entry)));
        std::uint64_t copied = 0;
        if (!copyData(entry, output, archive_entry_is_encrypted(entry) != 0, copied) || copied == 0)
            return;
        output.truncate(static_cast<std::uint64_t>(archive_entry_size(entry)));
        if (archive_entry_mtime_is_set(entry))
            output.setModificationTime(archive_entry_mtime(entry));
        output.commit(written ? OutputFile::Existing::replace : targets_.existingPolicy(waiting->second.front()));
        if (written) {
            links_.joinGroup(file, file);
        } else {
            links_.fileWritten(file);
            linkWritten(waiting->second.front());
            waiting->second.erase(waiting->second.begin());
        }
        giveDataToWaitingLinks(group, file);
    }

    // False when the entry's data could not be read and it was left out. Data that stops
    // moving forward is no read failure of libarchive's but a damaged archive, and ends the
    // call.
    bool copyData(struct archive_entry* entry, OutputFile& file, bool encrypted, std::uint64_t& copied)
    {
        return copyData(entry, [&](std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) { file.writeAt(offset, bytes, count); },
                        encrypted, copied);
    }

    // Bytes decrypted with a wrong password that got past the check are noise: they may end
    // short of the member's size, run past it or stall the decoder, which in a member without
    // encryption would be damage.
    static DataBlock nextBlock(MemberDataReader& data, bool encrypted)
    {
        try {
            return data.next();
        } catch (const LibArchiveError& error) {
            if (!encrypted || error.code() != LibArchiveError::Code::failed)
                throw;
            throw encryptedDataFailure(error.raw());
        }
    }

    bool copyData(struct archive_entry* entry, const BlockWriter& write, bool encrypted, std::uint64_t& copied)
    {
        MemberDataReader data(*reader_, entry, cancellationOf(progress_));
        for (;;) {
            const DataBlock block = nextBlock(data, encrypted);
            if (block.result == ARCHIVE_EOF)
                return true;
            const bool wrongBytes = isChecksumWarning(handle_, block.result);
            if (wrongBytes || block.result < ARCHIVE_WARN) {
                const std::string message = errorText(handle_);
                if (encrypted)
                    throw encryptedDataFailure(message);
                // Wrong bytes are damage, not a member to pass over: the call ends, and the
                // file goes with the output file.
                if (wrongBytes)
                    throw LibArchiveError::failed(message, classifyMessage(message));
                ++skipped_;
                return false;
            }
            if (block.bytes.empty())
                continue;  // any other warning
            write(block.offset, block.bytes.data(), block.bytes.size());
            copied += block.bytes.size();
            if (progress_)
                progress_->addBytes(static_cast<std::int64_t>(block.bytes.size()));
        }
    }

    const std::filesystem::path& archive_;
    const std::optional<std::string>& password_;
    ExtractionProgress* progress_;
    const ArchiveFormat format_;
    EntryTargets targets_;
    MemberNames names_;
    LibArchiveHandle* reader_ = nullptr;
    struct archive* handle_ = nullptr;
    std::int64_t skipped_ = 0;
    std::unordered_set<std::string> knownFolders_;
    ExtractedLinks links_;
    // Selected hard links whose group's data has not come yet, by the name they give.
    std::map<std::string, std::vector<Target>> waitingLinks_;
    FolderFinishes folderFinishes_;

    // The writer threads, finished before the folders get their dates.
    std::uint64_t position_ = 0;  // the archive member being read, in archive order
    std::unordered_set<std::string> pendingPaths_;
    WrittenSteps written_;
    OrderedTaskPool writers_;
};

}  // namespace

std::int64_t extractWithLibArchive(const std::vector<std::string>& items, const std::filesystem::path& archive,
                                   const std::filesystem::path& folder, const std::optional<std::string>& password,
                                   const DestinationFunction& destination, ExtractionProgress* progress)
{
    // Some formats convert their names to UTF-8 only under a UTF-8 locale.
    Utf8LocaleGuard utf8;
    LibArchiveExtraction extraction(items, archive, folder, password, destination, progress);
    return extraction.run();
}

}  // namespace corvale
