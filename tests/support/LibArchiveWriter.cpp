/*
 * Writes archive files for tests with libarchive. A layout is turned into a format and filter
 * name, and one function then writes every member in the same order: fill an entry, write its
 * header, write its data. A second writer makes plain ustar files whose names are stored byte for
 * byte and which may contain hard links. Errors are thrown as std::runtime_error, and the handles
 * are freed on the way out.
 */
#include "tests/support/LibArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>
#include <memory>
#include <stdexcept>

namespace corvale::test {

namespace {

struct WriteHandleDeleter {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(struct archive_entry* e) const { archive_entry_free(e); }
};

// The text belongs to the handle, so it is copied into the exception before unwinding frees that
// handle. It can be null when libarchive recorded no message.
[[noreturn]] void fail(struct archive* a, const std::string& what)
{
    const char* text = archive_error_string(a);
    throw std::runtime_error(what + ": " + (text ? text : "unknown libarchive error"));
}

void check(struct archive* a, int result, const std::string& what)
{
    // libarchive's codes fall as they get worse, so ARCHIVE_WARN itself passes and only
    // ARCHIVE_FAILED and ARCHIVE_FATAL throw.
    if (result < ARCHIVE_WARN)
        fail(a, what);
}

// Kept apart from the reader's own guard so that a fault there cannot break the fixtures that
// are meant to expose it.
class WriterLocale {
public:
    WriterLocale()
    {
        // Created once and kept for the life of the process. uselocale changes only the calling
        // thread, so other threads keep their locale. Where C.UTF-8 does not exist, `previous_`
        // stays zero and nothing is switched or restored.
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8)
            previous_ = uselocale(utf8);
    }
    ~WriterLocale()
    {
        if (previous_)
            uselocale(previous_);
    }
    WriterLocale(const WriterLocale&) = delete;
    WriterLocale& operator=(const WriterLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

void writeArchive(const std::filesystem::path& path, ArchiveLayout layout, const std::vector<ArchiveMember>& members)
{
    // Without a default case the compiler can warn about a layout that is not handled; the throw
    // below catches a value outside the enumeration. All the compressed tars use pax inside. The
    // raw format stores only the data of one file, so rawGz takes a single file member.
    switch (layout) {
    case ArchiveLayout::ustar: return writeArchive(path, "ustar", "", members);
    case ArchiveLayout::gnutar: return writeArchive(path, "gnutar", "", members);
    case ArchiveLayout::pax: return writeArchive(path, "pax", "", members);
    case ArchiveLayout::tarGz: return writeArchive(path, "pax", "gzip", members);
    case ArchiveLayout::tarXz: return writeArchive(path, "pax", "xz", members);
    case ArchiveLayout::tarBz2: return writeArchive(path, "pax", "bzip2", members);
    case ArchiveLayout::cpio: return writeArchive(path, "cpio", "", members);
    case ArchiveLayout::iso9660: return writeArchive(path, "iso9660", "", members);
    case ArchiveLayout::sevenZip: return writeArchive(path, "7zip", "", members);
    case ArchiveLayout::zip: return writeArchive(path, "zip", "", members);
    case ArchiveLayout::rawGz: return writeArchive(path, "raw", "gzip", members);
    }
    throw std::logic_error("unknown archive layout");
}

void writeArchive(const std::filesystem::path& path, const std::string& format, const std::string& filter,
                  const std::vector<ArchiveMember>& members)
{
    // The writers convert names through the locale (and libarchive 3.6 crashes on a name it
    // cannot convert); a UTF-8 one keeps them intact even in a test that has switched the
    // process to "C".
    WriterLocale locale;
    // Declared after `locale`, so it is destroyed first and anything libarchive still does while
    // freeing runs under the UTF-8 locale.
    std::unique_ptr<struct archive, WriteHandleDeleter> handle(archive_write_new());
    struct archive* a = handle.get();
    if (!a)
        throw std::runtime_error("archive_write_new failed");
    // Format and filter have to be chosen before the archive is opened, since opening sets up the
    // output through them.
    check(a, archive_write_set_format_by_name(a, format.c_str()), "format " + format);
    if (!filter.empty())
        check(a, archive_write_add_filter_by_name(a, filter.c_str()), "filter " + filter);
    check(a, archive_write_open_filename(a, path.c_str()), "open " + path.string());

    for (const ArchiveMember& member : members) {
        std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
        struct archive_entry* e = entry.get();
        archive_entry_set_pathname_utf8(e, member.path.c_str());
        switch (member.kind) {
        case ArchiveMember::Kind::file:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, member.permissions.value_or(0644));
            archive_entry_set_size(e, static_cast<la_int64_t>(member.data.size()));
            // The regions name the parts that hold data; what lies between them is a hole. The
            // size stays that of the full data, which is still passed to libarchive below.
            for (const auto& [offset, length] : member.sparseRegions)
                archive_entry_sparse_add_entry(e, offset, length);
            break;
        case ArchiveMember::Kind::directory:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, member.permissions.value_or(0755));
            archive_entry_set_size(e, 0);  // cpio refuses an entry without one
            break;
        case ArchiveMember::Kind::symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_size(e, 0);
            // For a symlink `data` holds the target, which belongs in the header, so the block
            // that writes data leaves symlinks out.
            archive_entry_set_symlink_utf8(e, member.data.c_str());
            break;
        }
        if (member.mtime)
            archive_entry_set_mtime(e, static_cast<time_t>(*member.mtime), 0);
        check(a, archive_write_header(a, e), "header of " + member.path);
        if (member.kind == ArchiveMember::Kind::file && !member.data.empty()) {
            std::size_t done = 0;
            // libarchive may take fewer bytes than offered, so the rest is offered again. Zero
            // counts as a failure, since the loop would otherwise never end.
            while (done < member.data.size()) {
                const la_ssize_t written = archive_write_data(a, member.data.data() + done, member.data.size() - done);
                if (written <= 0)
                    fail(a, "data of " + member.path);
                done += static_cast<std::size_t>(written);
            }
        }
    }
    // Closing writes what follows the members, such as a zip's central directory. The deleter
    // would close too, but its result is dropped and an error there would go unnoticed.
    check(a, archive_write_close(a), "close " + path.string());
}

// No locale guard is needed here, because the names are copied as bytes. That also lets a test
// store names that are not valid UTF-8.
void writeTarWithStoredNames(const std::filesystem::path& path, const std::vector<StoredTarMember>& members)
{
    std::unique_ptr<struct archive, WriteHandleDeleter> handle(archive_write_new());
    struct archive* a = handle.get();
    if (!a)
        throw std::runtime_error("archive_write_new failed");
    check(a, archive_write_set_format_ustar(a), "format ustar");
    check(a, archive_write_open_filename(a, path.c_str()), "open " + path.string());
    for (const StoredTarMember& member : members) {
        std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
        struct archive_entry* e = entry.get();
        // The multibyte names go into the header as they are: ustar converts nothing.
        archive_entry_copy_pathname(e, member.name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // A member with a target becomes a hard link: its size is 0 and its `data` is ignored,
        // because the content belongs to the member it points to.
        const bool link = !member.hardLinkTarget.empty();
        if (link)
            archive_entry_copy_hardlink(e, member.hardLinkTarget.c_str());
        archive_entry_set_size(e, link ? 0 : static_cast<la_int64_t>(member.data.size()));
        check(a, archive_write_header(a, e), "header of " + member.name);
        // The data is offered in a single call, and a short write counts as an error.
        if (!link && !member.data.empty() && archive_write_data(a, member.data.data(), member.data.size()) != static_cast<la_ssize_t>(member.data.size()))
            fail(a, "data of " + member.name);
    }
    check(a, archive_write_close(a), "close " + path.string());
}

}  // namespace corvale::test
