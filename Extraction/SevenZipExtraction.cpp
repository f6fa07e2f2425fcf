#include "Extraction/SevenZipExtraction.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/SevenZipHeaderCheck.h"
#include "Extraction/EntryTargets.h"
#include "Extraction/ExtractedLinks.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/ScratchFolder.h"

#include <algorithm>
#include <archive.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <zlib.h>

namespace corvale {

namespace {

using Components = EntryTargets::Components;

constexpr std::string_view stagingPrefix = ".corvale-7z-";

// The umask, which our own writer's files are created under. Read from /proc, since
// umask() can only be read by changing it, for every thread at once.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The number follows the six characters of the key; strtoul skips the white space before
        // it and reads octal, so "0022" becomes 022.
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

// Components must be relative, since /= with an absolute path drops the base. With no components
// the result is the base itself.
std::filesystem::path joined(const std::filesystem::path& base, const Components& components)
{
    std::filesystem::path path = base;
    for (const std::string& component : components)
        path /= component;
    return path;
}

// The components "a" and "b" give "a/b", with no slash at either end; namesFor relies on this form
// for its comparison.
std::string joinedName(const Components& components)
{
    std::string name;
    for (const std::string& component : components)
        name.append(name.empty() ? "" : "/").append(component);
    return name;
}

// The file's data matches the size and CRC-32 the listing gives it.
bool matchesListing(const std::filesystem::path& path, const ArchiveEntry& entry)
{
    std::ifstream file(path, std::ios::binary);
    uLong crc = ::crc32(0, nullptr, 0);
    std::uint64_t size = 0;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes count, hence the gcount test.
    // The read after it delivers none and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(file.gcount()));
        size += static_cast<std::uint64_t>(file.gcount());
    }
    // Without eof the loop ended on a read error or the file never opened, so a partial sum is not
    // taken for a match.
    return file.eof() && size == entry.uncompressedSize && crc == entry.crc32;
}

// Gives a staged file its name at the target, like OutputFile::commit: a top-level item
// never replaces what is there.
void moveIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& target, OutputFile::Existing existing)
{
    refuseUnrepresentable(target);
    int result = 0;
    if (existing == OutputFile::Existing::replace)
        result = ::rename(staged.c_str(), target.c_str());
    else if ((result = ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)) != 0 && errno == EINVAL) {
        // EINVAL means the file system does not know RENAME_NOREPLACE. link also fails when the
        // target exists, so the rule that nothing is replaced still holds; the staged name goes
        // once the new one stands.
        result = ::link(staged.c_str(), target.c_str());
        if (result == 0)
            ::unlink(staged.c_str());
    }
    if (result != 0)
        throwFileError(target);
}

// One call of extractWithSevenZip.
class SevenZipExtraction {
public:
    SevenZipExtraction(const SevenZipTool& tool, const std::vector<std::string>& items, const std::filesystem::path& archive,
                       const std::filesystem::path& folder, const std::filesystem::path& stagingParent, const std::optional<std::string>& password,
                       const DestinationFunction& destination, ExtractionProgress* progress)
        : tool_(tool), archive_(archive), stagingParent_(stagingParent), password_(password), progress_(progress), targets_(items, folder, destination)
    {
    }

    std::int64_t run()
    {
        if (targets_.selectsNothing())
            return 0;
        const std::vector<ArchiveEntry> entries = tool_.list(archive_, password_);
        indexListing(entries);
        // Hidden, and only ours, so nobody sees or touches a file before it is in place; gone
        // on every way out that lets us run code, and at the next run after one that does not.
        ScratchFolder staging(stagingParent_, stagingPrefix);
        const ToolResult result = tool_.extract(archive_, namesFor(entries), staging.path(), password_);
        if (result.cancelled)
            throw LibArchiveError::cancelled();
        if (result.status != 0 || result.stalled)
            std::rethrow_exception(SevenZipTool::failureOf(result, password_, someEncryptedDataIsWhole(entries, staging.path())));
        placeTree(staging.path());
        return skipped_;
    }

private:
    // The names the tool is to unpack: the selected items, taken literally, when every path
    // the archive lists is in its clean form; otherwise everything (the tool would match
    // "./a" against "a" by its own rules, not ours). What comes out is matched against the
    // items by our own rule either way.
    std::vector<std::string> namesFor(const std::vector<ArchiveEntry>& entries) const
    {
        if (targets_.wholeArchive())
            return {};
        for (const ArchiveEntry& entry : entries) {
            std::string_view path = entry.path;
            if (entry.isDirectory && path.ends_with('/'))
                path.remove_suffix(1);
            if (path != joinedName(pathComponents(entry.path)))
                return {};
        }
        return targets_.selectedNames();
    }

    // lstat looks at the link itself, so a symbolic link does not pass as the file it points to.
    // On success info is filled for the caller, which needs the link count.
    static bool isPlainFile(const std::filesystem::path& path, struct stat& info)
    {
        return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    // Whether some encrypted member came out whole, by the size and CRC-32 its listing gives:
    // then the password is right, and a failure is the data's. Only members whose listed
    // path is the one the tool wrote can be told.
    static bool someEncryptedDataIsWhole(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& staging)
    {
        for (const ArchiveEntry& entry : entries) {
            struct stat info;
            const std::filesystem::path staged = joined(staging, pathComponents(entry.path));
            if (entry.isEncrypted && !entry.isDirectory && !entry.isSymlink && entry.uncompressedSize > 0 && isPlainFile(staged, info) &&
                matchesListing(staged, entry))
                return true;
        }
        return false;
    }

    // The listing's entry for each path it names unambiguously: it has the dates and modes the
    // archive records, which the tool does not give every folder it makes.
    void indexListing(const std::vector<ArchiveEntry>& entries)
    {
        for (const ArchiveEntry& entry : entries) {
            const auto [place, added] = listed_.emplace(joinedName(pathComponents(entry.path)), &entry);
            if (!added && place->second && place->second->isDirectory != entry.isDirectory)
                place->second = nullptr;
        }
    }

    const ArchiveEntry* listedAs(const Components& components) const
    {
        const auto found = listed_.find(joinedName(components));
        return found == listed_.end() ? nullptr : found->second;
    }

    void ensureFolder(const std::filesystem::path& folder)
    {
        if (knownFolders_.insert(folder.native()).second)
            createFolders(folder);
    }

    // Everything the tool wrote, under the names it wrote: a listing shows some names
    // otherwise than they are (a line break as "_", a trailing carriage return dropped), and
    // only the tree tells them apart. Each is placed where the same path of the libarchive
    // writer would go, with the date and mode the tool gave it.
    void placeTree(const std::filesystem::path& staging)
    {
        std::vector<std::filesystem::path> folders{{}};
        while (!folders.empty()) {
            const std::filesystem::path relative = std::move(folders.back());
            folders.pop_back();
            std::vector<std::filesystem::path> names;
            for (const auto& item : std::filesystem::directory_iterator(staging / relative))
                names.push_back(relative / item.path().filename());
            std::sort(names.begin(), names.end());
            for (const std::filesystem::path& name : names) {
                struct stat info;
                if (::lstat((staging / name).c_str(), &info) != 0)
                    throwFileError(staging / name);
                place(staging / name, pathComponents(name.string()), info);
                if (S_ISDIR(info.st_mode))
                    folders.push_back(name);
            }
        }
    }

    void place(const std::filesystem::path& staged, const Components& components, const struct stat& info)
    {
        std::optional<EntryTargets::Target> target = targets_.targetFor(components, S_ISDIR(info.st_mode));
        if (!target)
            return;
        const ArchiveEntry* listed = listedAs(components);
        if (S_ISDIR(info.st_mode)) {
            ensureFolder(target->path);
            if (listed && listed->isDirectory)
                folderFinishes_.record(target->path, listed->modified, listed->permissions);
            else
                folderFinishes_.record(target->path, OptionalArchiveTime(ArchiveTime(info.st_mtim.tv_sec)), info.st_mode & 0777);
            if (progress_)
                progress_->addEntry();
            return;
        }
        if (!links_.canWriteAt(target->path)) {
            ++skipped_;
            return;
        }
        ensureFolder(target->path.parent_path());
        if (S_ISLNK(info.st_mode) && targets_.wholeArchive()) {
            if (!links_.makeSymbolicLink(target->path, std::filesystem::read_symlink(staged).string(), info.st_mtim.tv_sec))
                ++skipped_;
        } else if (S_ISREG(info.st_mode)) {
            placeFile(staged, info, *target);
        } else {
            ++skipped_;
            return;
        }
        if (progress_) {
            progress_->addEntry();
            progress_->addBytes(static_cast<std::int64_t>(info.st_size));
        }
    }

    void placeFile(const std::filesystem::path& staged, const struct stat& info, const EntryTargets::Target& target)
    {
        const unsigned mode = info.st_mode & 0777;
        // A file with a second name could share its data with a place outside the
        // destination; it is copied, never moved.
        if (info.st_nlink > 1) {
            copyIntoPlace(staged, mode, info.st_mtim.tv_sec, target);
        } else {
            // Permissions as our writer creates files, before the file has its name.
            if (::chmod(staged.c_str(), static_cast<mode_t>(creationMode(mode)) & ~umask_) != 0)
                throwFileError(staged);
            moveIntoPlace(staged, target.path, targets_.existingPolicy(target));
        }
        targets_.fileWritten(target);
    }

    void copyIntoPlace(const std::filesystem::path& staged, unsigned mode, std::int64_t modified, const EntryTargets::Target& target)
    {
        OutputFile file(target.path, creationMode(mode));
        std::ifstream input(staged, std::ios::binary);
        std::vector<char> buffer(262144);
        while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0)
            file.append({reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(input.gcount())});
        if (!input.eof())
            throwFileError(EIO, staged);
        file.setModificationTime(modified);
        file.commit(targets_.existingPolicy(target));
    }

    const SevenZipTool& tool_;
    const std::filesystem::path& archive_;
    const std::filesystem::path& stagingParent_;
    const std::optional<std::string>& password_;
    ExtractionProgress* progress_;
    EntryTargets targets_;
    const mode_t umask_ = currentUmask();
    std::unordered_map<std::string, const ArchiveEntry*> listed_;
    std::int64_t skipped_ = 0;
    std::unordered_set<std::string> knownFolders_;
    ExtractedLinks links_;
    FolderFinishes folderFinishes_;
};

}  // namespace

std::int64_t extractWithSevenZip(const SevenZipTool& tool, const std::vector<std::string>& items, const std::filesystem::path& archive,
                                 const std::filesystem::path& folder, const std::filesystem::path& stagingParent,
                                 const std::optional<std::string>& password, const DestinationFunction& destination, ExtractionProgress* progress)
{
    SevenZipExtraction extraction(tool, items, archive, folder, stagingParent, password, destination, progress);
    return extraction.run();
}


bool hasEncryptedListing(const std::filesystem::path& archive)
{
    if (!SevenZipTool::isSevenZipArchive(archive) || sevenZipHoldsNoEncryption(archive))
        return false;
    try {
        Utf8LocaleGuard locale;
        LibArchiveHandle handle = openArchive(archive, false, std::nullopt);
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int result = archive_read_next_header(handle.get(), &entry);
            if (result == ARCHIVE_EOF)
                return false;
            if (result < ARCHIVE_WARN || !entry)
                throwLibArchiveFailure(handle.get());
        }
    } catch (const LibArchiveError& error) {
        return error.code() == LibArchiveError::Code::failed && error.problem().kind() == ArchiveProblem::Kind::unsupportedEncryption;
    }
}

}  // namespace corvale
