#include "Extraction/LibArchiveExtraction.h"

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/MemberDataReader.h"
#include "ArchiveCore/PathComponents.h"
#include "Extraction/EntryTargets.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/OutputFile.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A hard link names a file stored earlier in the archive and usually carries no data; tar
// readers give it no file type of its own.
bool isDatalessHardLink(struct archive_entry* entry)
{
    return archive_entry_hardlink(entry) && (!archive_entry_size_is_set(entry) || archive_entry_size(entry) <= 0);
}

// The entry's read, write and execute bits as libarchive gives them; 0 for none.
unsigned recordedPermissions(struct archive_entry* entry)
{
    return static_cast<unsigned>(archive_entry_perm(entry)) & 0777u;
}

// One call of extractWithLibArchive.
class LibArchiveExtraction {
public:
    LibArchiveExtraction(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                         const std::optional<std::string>& password, const DestinationFunction& destination, ExtractionProgress* progress)
        : archive_(archive), password_(password), progress_(progress), format_(ArchiveFormat::of(archive)), targets_(items, folder, destination)
    {
    }

    std::int64_t run()
    {
        if (targets_.selectsNothing())
            return 0;
        LibArchiveHandle handle = openArchive(archive_, format_.isRawStream(), password_);
        handle_ = handle.get();
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int result = archive_read_next_header(handle_, &entry);
            if (result == ARCHIVE_EOF)
                break;
            if (result < ARCHIVE_WARN || !entry)
                throwLibArchiveFailure(handle_);
            extractEntry(entry);
        }
        return skipped_;
    }

private:
    using Target = EntryTargets::Target;

    Components componentsOf(struct archive_entry* entry) const
    {
        if (format_.isRawStream())
            return {format_.memberName};
        return pathComponents(entryPathName(handle_, entry));
    }

    void extractEntry(struct archive_entry* entry)
    {
        const Components components = componentsOf(entry);
        const unsigned type = fileTypeOf(entry);
        std::optional<Target> target = targets_.targetFor(components, type == AE_IFDIR);
        if (!target)
            return;
        const bool encrypted = archive_entry_is_encrypted(entry) != 0;
        if (type == AE_IFDIR)
            writeFolder(entry, target->path);
        else if (type == AE_IFREG || isDatalessHardLink(entry)) {
            if (encrypted && !password_)
                throw LibArchiveError::passwordRequired(false);
            if (isDatalessHardLink(entry))
                copyLinkedFile(entry, *target);
            else
                writeFile(entry, *target, encrypted);
        } else
            ++skipped_;
    }

    void ensureFolder(const std::filesystem::path& folder)
    {
        // Most entries land in a folder an earlier one already made.
        if (knownFolders_.count(folder.native()))
            return;
        createFolders(folder);
        knownFolders_.insert(folder.native());
    }

    void writeFolder(struct archive_entry* entry, const std::filesystem::path& target)
    {
        ensureFolder(target);
        folderFinishes_.record(target, archive_entry_mtime_is_set(entry) ? OptionalArchiveTime(ArchiveTime(archive_entry_mtime(entry))) : std::nullopt,
                               recordedPermissions(entry));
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

    void writeFile(struct archive_entry* entry, Target& target, bool encrypted)
    {
        ensureFolder(target.path.parent_path());
        OutputFile file(target.path, creationMode(recordedPermissions(entry)));
        if (!copyData(entry, file, encrypted))
            return;
        if (archive_entry_size_is_set(entry))
            file.truncate(static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)));
        finishFile(file, entry, target);
    }

    // False when the entry's data could not be read and it was left out. Data that stops
    // moving forward is no read failure of libarchive's but a damaged archive, and ends the
    // call.
    bool copyData(struct archive_entry* entry, OutputFile& file, bool encrypted)
    {
        MemberDataReader data(handle_, entry);
        for (;;) {
            const DataBlock block = data.next();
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
            file.writeAt(block.offset, block.bytes.data(), block.bytes.size());
            if (progress_)
                progress_->addBytes(static_cast<std::int64_t>(block.bytes.size()));
        }
    }

    // A hard link gets a copy of the file it names, when this run wrote that file; links are
    // never made, so the copy cannot reach anything outside the target.
    void copyLinkedFile(struct archive_entry* entry, Target& target)
    {
        const std::optional<std::filesystem::path> source = targets_.writtenTargetOf(pathComponents(archive_entry_hardlink(entry)));
        if (!source || !isRegularFile(*source)) {
            ++skipped_;
            return;
        }
        ensureFolder(target.path.parent_path());
        OutputFile file(target.path, creationMode(recordedPermissions(entry)));
        copyFileInto(*source, file);
        finishFile(file, entry, target);
    }

    void copyFileInto(const std::filesystem::path& source, OutputFile& file)
    {
        const int input = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (input < 0)
            throwFileError(source);
        std::vector<std::uint8_t> buffer(262144);
        for (;;) {
            const ssize_t count = ::read(input, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                const int error = errno;
                ::close(input);
                throwFileError(error, source);
            }
            if (count == 0)
                break;
            try {
                file.append({buffer.data(), static_cast<std::size_t>(count)});
            } catch (...) {
                ::close(input);
                throw;
            }
        }
        ::close(input);
    }

    const std::filesystem::path& archive_;
    const std::optional<std::string>& password_;
    ExtractionProgress* progress_;
    const ArchiveFormat format_;
    EntryTargets targets_;
    struct archive* handle_ = nullptr;
    std::int64_t skipped_ = 0;
    std::unordered_set<std::string> knownFolders_;
    FolderFinishes folderFinishes_;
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
