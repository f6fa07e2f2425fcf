#include "ArchiveCore/ArchiveLister.h"
#include "tests/support/ScratchFolder.h"

#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QMimeDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace corvale;
using namespace corvale::test;

namespace {

// The types that "Open With" offers the preview for: the desktop entry's MimeType key.
QStringList offeredTypes()
{
    QFile entry(QStringLiteral(CORVALE_PREVIEW_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// One file, notes.txt, in libarchive's format and compression filter of those names.
void writeArchive(const std::filesystem::path& path, const char* format, const char* filter)
{
    struct archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_by_name(a, format), ARCHIVE_OK) << format << ": " << archive_error_string(a);
    if (*filter) {
        ASSERT_EQ(archive_write_add_filter_by_name(a, filter), ARCHIVE_OK) << filter << ": " << archive_error_string(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
    const std::string data = "written for the type check\n";
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "notes.txt");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(data.size()));
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
    EXPECT_EQ(archive_write_data(a, data.data(), data.size()), la_ssize_t(data.size()));
    archive_entry_free(entry);
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
}

}  // namespace

// Each kind of archive the program reads, by the name a file manager types it by: the file is
// read, and the desktop's type for its name is one the preview's entry offers itself for, so
// that "Open With" lists Corvale for it. Formats that nothing here can write are typed only.
TEST(PreviewEntry, OffersItselfForEveryTypeItReads)
{
    const QStringList offered = offeredTypes();
    ASSERT_FALSE(offered.isEmpty()) << "no MimeType in " << CORVALE_PREVIEW_DESKTOP_ENTRY;
    const struct {
        const char* name;
        const char* format;  // libarchive's writer; nullptr when it has none
        const char* filter;
        const char* member = "notes.txt";  // what the listing shows
    } rows[] = {
        {"made.zip", "zip", ""},
        {"made.7z", "7zip", ""},
        {"made.tar", "pax", ""},
        {"made.tar.gz", "pax", "gzip"},
        {"made.tgz", "pax", "gzip"},
        {"made.tar.bz2", "pax", "bzip2"},
        {"made.tbz2", "pax", "bzip2"},
        {"made.tar.xz", "pax", "xz"},
        {"made.txz", "pax", "xz"},
        {"made.tar.lzma", "pax", "lzma"},
        {"made.tar.Z", "pax", "compress"},
        {"made.tar.zst", "pax", "zstd"},
        {"made.tar.lz4", "pax", "lz4"},
        {"made.tar.lz", "pax", "lzip"},
        {"notes.txt.gz", "raw", "gzip"},
        {"notes.txt.bz2", "raw", "bzip2"},
        {"notes.txt.xz", "raw", "xz"},
        {"notes.txt.lzma", "raw", "lzma"},
        {"notes.txt.Z", "raw", "compress"},
        {"made.iso", "iso9660", ""},
        {"made.cpio", "cpio", ""},
        {"made.cpio.gz", "cpio", "gzip", "made.cpio"},  // a compressed file like any other .gz
        {"made.xar", "xar", ""},
        {"made.a", "arbsd", ""},
        {"made.deb", "arbsd", ""},
        {"made.rar", nullptr, ""},
        {"made.cab", nullptr, ""},
        {"made.lha", nullptr, ""},
        {"made.lzh", nullptr, ""},
        {"made.rpm", nullptr, ""},
        {"made.src.rpm", nullptr, ""},
    };
    const QMimeDatabase types;
    const ScratchFolder scratch;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString type = types.mimeTypeForFile(QString::fromLatin1(row.name), QMimeDatabase::MatchExtension).name();
        EXPECT_TRUE(offered.contains(type)) << "the preview's entry does not offer itself for " << type.toStdString();
        if (!row.format)
            continue;
        const std::filesystem::path archive = scratch / row.name;
        writeArchive(archive, row.format, row.filter);
        const auto entries = listArchiveEntries(archive);
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const ArchiveEntry& e) { return e.path == row.member; }))
            << row.member << " not listed";
    }
}
