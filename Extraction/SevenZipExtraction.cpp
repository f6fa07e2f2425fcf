/*
 * Turns a 7z archive into files at the destination through an outside tool. A run lists the
 * archive, plans the wanted entries, has the tool unpack them into a staging folder and then
 * places the plan entry by entry in listing order. The order matters: the plan points into the
 * listing, and the staging folder must outlive both the placing and the check of a failed run's
 * leftovers. Folders are made directly at the destination, while files are moved, or copied when
 * they have further hard links. A separate check walks an archive's headers with libarchive to
 * tell whether its listing is encrypted.
 */
#include "Extraction/SevenZipExtraction.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/PathComponents.h"
#include "Extraction/EntryTargets.h"
#include "Extraction/FileSystemOps.h"

#include <archive.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <zlib.h>

namespace corvale {

namespace {

using Components = EntryTargets::Components;

// The private folder the tool unpacks into, gone on every way out. Hidden, and only ours
// (mkdtemp makes it 0700), so nobody sees or touches a file before it is in place.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& parent)
    {
        // mkdtemp overwrites the six X's in this buffer, so afterwards the pattern holds the real
        // name. If it fails, the constructor throws and no destructor runs, as there is no folder
        // to remove.
        std::string pattern = (parent / ".corvale-7z-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throwFileError(parent);
        path_ = pattern;
    }
    ~StagingFolder() { removeTree(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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
        // The plan keeps pointers into this vector, so it must stay unchanged until the last entry
        // is placed.
        const std::vector<ArchiveEntry> entries = tool_.list(archive_, password_);
        std::vector<Planned> plan;
        for (const ArchiveEntry& entry : entries) {
            if (Components components = pathComponents(entry.path); targets_.wants(components))
                plan.push_back({&entry, std::move(components)});
        }
        // An empty plan has to stop here: it would give an empty name list, which the tool takes
        // as a request for the whole archive.
        if (plan.empty())
            return 0;
        StagingFolder staging(stagingParent_);
        const ToolResult result = tool_.extract(archive_, namesFor(plan), staging.path(), password_);
        if (result.status != 0 || result.stalled)
            std::rethrow_exception(SevenZipTool::failureOf(result, password_, someEncryptedDataIsWhole(plan, staging.path())));
        for (const Planned& planned : plan)
            place(planned, staging.path());
        return skipped_;
    }

private:
    // The entry belongs to the listing in run; the components are its path split up, used for the
    // staged path as well as the target.
    struct Planned {
        const ArchiveEntry* entry;
        Components components;
    };

    // The names the tool is to unpack: the items as the archive's paths give them, or
    // everything when a path of the archive is not in its clean form (the tool would match
    // "./a" against "a" by its own rules, not ours). What is unpacked and not planned is
    // never placed.
    std::vector<std::string> namesFor(const std::vector<Planned>& plan) const
    {
        std::vector<std::string> names;
        std::unordered_set<std::string> seen;
        for (const Planned& planned : plan) {
            std::string_view path = planned.entry->path;
            // Listed folders end in "/", which joinedName does not produce, so "docs/" is compared
            // as "docs".
            if (planned.entry->isDirectory && path.ends_with('/'))
                path.remove_suffix(1);
            if (path != joinedName(planned.components))
                return {};
        }
        // A path listed twice is named once: "a", "b", "a" gives "a", "b".
        for (const Planned& planned : plan) {
            if (seen.insert(joinedName(planned.components)).second)
                names.push_back(joinedName(planned.components));
        }
        return names;
    }

    // lstat looks at the link itself, so a symbolic link does not pass as the file it points to.
    // On success info is filled for the caller, which needs the link count.
    static bool isPlainFile(const std::filesystem::path& path, struct stat& info)
    {
        return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    // Looks through what a failed run left behind. One encrypted file with the listed size and CRC
    // shows that the password was right, so failureOf then blames the data instead of asking for a
    // password again.
    static bool someEncryptedDataIsWhole(const std::vector<Planned>& plan, const std::filesystem::path& staging)
    {
        for (const Planned& planned : plan) {
            const ArchiveEntry& entry = *planned.entry;
            struct stat info;
            // Empty files prove nothing: their size 0 and CRC 0 match under whatever password was
            // given.
            if (entry.isEncrypted && !entry.isDirectory && !entry.isSymlink && entry.uncompressedSize > 0 &&
                isPlainFile(joined(staging, planned.components), info) && matchesListing(joined(staging, planned.components), entry))
                return true;
        }
        return false;
    }

    void ensureFolder(const std::filesystem::path& folder)
    {
        if (knownFolders_.insert(folder.native()).second)
            createFolders(folder);
    }

    void place(const Planned& planned, const std::filesystem::path& staging)
    {
        const ArchiveEntry& entry = *planned.entry;
        // An entry without a target is passed over and does not add to the skipped count.
        std::optional<EntryTargets::Target> target = targets_.targetFor(planned.components, entry.isDirectory);
        if (!target)
            return;
        if (entry.isDirectory) {
            ensureFolder(target->path);
            folderFinishes_.record(target->path, entry.modified, entry.permissions);
            if (progress_)
                progress_->addEntry();
            return;
        }
        const std::filesystem::path staged = joined(staging, planned.components);
        // A path the archive holds twice was unpacked once, with its last copy.
        if (placed_.count(staged.native()))
            return;
        // Both the listing and the staged item are checked, because devices and pipes are listed
        // like files. A planned file that the tool did not unpack is counted as skipped too.
        struct stat info;
        if (entry.isSymlink || !isPlainFile(staged, info)) {
            ++skipped_;
            return;
        }
        // Made here since an archive need not list a file's parent folders, and after the check so
        // that a skipped entry creates none.
        ensureFolder(target->path.parent_path());
        placeFile(staged, info, entry, *target);
        // Moving takes the staged file away, so a second entry with this path would find nothing
        // and be counted as skipped; the set lets it pass silently.
        placed_.insert(staged.native());
        if (progress_) {
            progress_->addEntry();
            progress_->addBytes(static_cast<std::int64_t>(entry.uncompressedSize));
        }
    }

    void placeFile(const std::filesystem::path& staged, const struct stat& info, const ArchiveEntry& entry, const EntryTargets::Target& target)
    {
        // A file with a second name could share its data with a place outside the
        // destination; it is copied, never moved.
        if (info.st_nlink > 1) {
            copyIntoPlace(staged, entry, target);
        } else {
            // Permissions as our writer creates files, before the file has its name.
            if (::chmod(staged.c_str(), static_cast<mode_t>(creationMode(entry.permissions)) & ~umask_) != 0)
                throwFileError(staged);
            if (entry.modified)
                setModificationTime(staged, entry.modified.value().secondsSinceEpoch());
            // Mode and date are already set, so the file appears at the target finished.
            moveIntoPlace(staged, target.path, targets_.existingPolicy(target));
        }
        targets_.fileWritten(target);
    }

    void copyIntoPlace(const std::filesystem::path& staged, const ArchiveEntry& entry, const EntryTargets::Target& target)
    {
        OutputFile file(target.path, creationMode(entry.permissions));
        std::ifstream input(staged, std::ios::binary);
        std::vector<char> buffer(262144);
        // The final short block is kept through gcount: 300000 bytes arrive as 262144 and then
        // 37856.
        while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0)
            file.append({reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(input.gcount())});
        // Thrown before commit, so a file cut short by a read error never gets its name.
        if (!input.eof())
            throwFileError(EIO, staged);
        if (entry.modified)
            file.setModificationTime(entry.modified.value().secondsSinceEpoch());
        file.commit(targets_.existingPolicy(target));
    }

    // These references are not copies; the caller's objects must outlive the run.
    const SevenZipTool& tool_;
    const std::filesystem::path& archive_;
    const std::filesystem::path& stagingParent_;
    const std::optional<std::string>& password_;
    ExtractionProgress* progress_;
    EntryTargets targets_;
    // chmod ignores the umask, unlike file creation, so placeFile clears these bits itself: 0666
    // under 022 becomes 0644.
    const mode_t umask_ = currentUmask();
    std::int64_t skipped_ = 0;
    std::unordered_set<std::string> knownFolders_;
    std::unordered_set<std::string> placed_;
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
    if (!SevenZipTool::isSevenZipArchive(archive))
        return false;
    try {
        Utf8LocaleGuard locale;
        LibArchiveHandle handle = openArchive(archive, false, std::nullopt);
        // Headers are read to the end, and warnings do not stop the walk. Reaching the end means
        // the listing is readable.
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int result = archive_read_next_header(handle.get(), &entry);
            if (result == ARCHIVE_EOF)
                return false;
            if (result < ARCHIVE_WARN || !entry)
                throwLibArchiveFailure(handle.get());
        }
    } catch (const LibArchiveError& error) {
        // Other libarchive failures, damage for instance, also answer false; exceptions of other
        // types pass through to the caller.
        return error.code() == LibArchiveError::Code::failed && error.problem().kind() == ArchiveProblem::Kind::unsupportedEncryption;
    }
}

}  // namespace corvale
