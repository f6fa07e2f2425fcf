/*
 * Checks what ArchiveFormat::of makes of a path. The first two tests are tables: each row goes
 * through of, and the fields and predicates of the result are compared, with paths the tests never
 * create, so the name alone has to decide. The third test writes small real files into a temporary
 * folder, because there the first bytes can turn a name that says nothing into a ZIP, and it
 * removes the folder at its end.
 */
#include "ArchiveCore/ArchiveFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvale;

TEST(ArchiveFormat, TellsStreamsFromArchives)
{
    struct NameRule {
        const char* path;
        bool fullRead;
        bool raw;
        const char* member;
    };
    // A wrapped tar usually loses both suffixes in the member name: data.tar.gz gives data, while
    // notes.txt.gz loses only .gz. The row x.tar.old.gz is not raw although .tar is not next to
    // .gz, and it still loses only the last suffix. Only the final path component counts, so a
    // folder called dir.tar.gz leaves inner.lzma a raw stream.
    const NameRule rules[] = {
        {"notes.txt.gz", true, true, "notes.txt"},
        {"report.txt.gz", true, true, "report.txt"},
        {"data.tar.gz", true, false, "data"},
        {"photos.tgz", true, false, "photos"},
        {"x.tar.old.gz", true, false, "x.tar.old"},
        {"Backup.TAR.GZ", true, false, "Backup"},
        {"logs.TAR.BZ2", true, false, "logs"},
        {"a.tar.lzma", true, false, "a"},
        {"old.tar.Z", true, false, "old"},
        {"pkg.TXZ", true, false, "pkg"},
        {"dump.sql.BZ2", true, true, "dump.sql"},
        {"trace.xz", true, true, "trace"},
        {"legacy.Z", true, true, "legacy"},
        {"root.tar.zst", true, false, "root"},
        {"pkg.TZST", true, false, "pkg"},
        {"log.zst", true, true, "log"},
        {"/some/dir.tar.gz/inner.lzma", true, true, "inner"},
        {"plain.zip", false, false, "plain"},
        {"bundle.7z", false, false, "bundle"},
        {"disc.iso", false, false, "disc"},
        {"archive.tar", false, false, "archive"},
        {"gzip", false, false, "gzip"},
    };
    for (const NameRule& rule : rules) {
        SCOPED_TRACE(rule.path);
        const ArchiveFormat format = ArchiveFormat::of(rule.path);
        EXPECT_EQ(format.needsFullRead(), rule.fullRead);
        EXPECT_EQ(format.isRawStream(), rule.raw);
        EXPECT_EQ(format.memberName, rule.member);
    }
}

// Every reader and engine asks the same questions of a name; these are the answers that the
// ZIP readers, the engine choice, the password probe and the format badge go by.
TEST(ArchiveFormat, NamesTheReaderTheProbeAndTheBadge)
{
    using Kind = ArchiveFormat::Kind;
    struct Row {
        const char* path;
        Kind kind;
        bool probed;
        const char* suffix;
    };
    // The suffix is expected in lower case whatever the name uses, and it covers both parts of a
    // wrapped tar, so a.tar.LZMA gives .tar.lzma. A name with only a leading dot, or a bare word
    // such as zip, gives an empty suffix and falls to Kind::indexed.
    const Row rows[] = {
        {"/a/Photos.zip", Kind::zip, true, ".zip"},
        {"/a/Photos.ZIP", Kind::zip, true, ".zip"},
        {"/a/zip", Kind::indexed, false, ""},
        {"/a/bundle.jar", Kind::indexed, false, ".jar"},
        {"/a/x.zip.gz", Kind::rawStream, false, ".gz"},
        {"/a/photos.7z", Kind::indexed, true, ".7z"},
        {"/a/photos.RAR", Kind::indexed, true, ".rar"},
        {"/a/backup.tgz", Kind::compressedTar, false, ".tgz"},
        {"/a/a.tar.LZMA", Kind::compressedTar, false, ".tar.lzma"},
        {"/a/.hidden", Kind::indexed, false, ""},
        {"/a/root.tar.zst", Kind::compressedTar, false, ".tar.zst"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const ArchiveFormat format = ArchiveFormat::of(row.path);
        EXPECT_EQ(format.kind, row.kind);
        EXPECT_EQ(format.isZip(), row.kind == Kind::zip);
        EXPECT_EQ(format.canHoldEncryptedEntries(), row.probed);
        EXPECT_EQ(format.suffix, row.suffix);
    }
}

// A name that says nothing our own readers know is looked at once more: a ZIP under another
// name (.jar, .apk, .docx, none) starts like one, and our ZIP reader takes it.
TEST(ArchiveFormat, KnowsAZipByItsFirstBytes)
{
    // The process id keeps two runs at the same time out of each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvale-format-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto make = [&](const char* name, std::string_view bytes) {
        std::FILE* file = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return folder / name;
    };
    EXPECT_TRUE(ArchiveFormat::of(make("bundle.jar", std::string_view("PK\x03\x04rest", 8))).isZip());
    // The length is given because a view built from the bare literal would stop at its first zero
    // byte and write four bytes instead of eight.
    EXPECT_TRUE(ArchiveFormat::of(make("empty-archive", std::string_view("PK\x05\x06\0\0\0\0", 8))).isZip());
    EXPECT_FALSE(ArchiveFormat::of(make("bundle.7z", "7z\xBC\xAF\x27\x1C")).isZip());
    EXPECT_FALSE(ArchiveFormat::of(make("short.jar", "PK")).isZip());
    // The name still rules a stream: a gzip file is read as one, whatever it holds.
    EXPECT_EQ(ArchiveFormat::of(make("x.gz", std::string_view("PK\x03\x04rest", 8))).kind, ArchiveFormat::Kind::rawStream);
    ASSERT_EQ(::mkfifo((folder / "pipe.jar").c_str(), 0600), 0);
    EXPECT_FALSE(ArchiveFormat::of(folder / "pipe.jar").isZip()) << "a FIFO is never opened for reading";
    std::filesystem::remove_all(folder);
}
