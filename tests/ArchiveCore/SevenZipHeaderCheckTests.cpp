/*
 * Checks a quick look at 7z headers that answers whether an archive is certainly free of
 * encryption. The answer is one-sided: true is a promise, while false also covers damaged, missing
 * or foreign files. Archives are made with the 7zz tool from a fixed set of files, and the answers
 * are compared with a full walk by libarchive. A second test damages and cuts encrypted archives
 * and expects that none of them is ever promised to be free of encryption.
 */
#include "ArchiveCore/SevenZipHeaderCheck.h"
#include "tests/support/ScratchFolder.h"
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace corvale;
using namespace corvale::test;

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// What libarchive's own walk says, reading every entry's data: an encrypted member, or a
// failure for encryption it cannot undo.
bool walkMeetsEncryption(const std::filesystem::path& path)
{
    struct archive* handle = archive_read_new();
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    bool encrypted = false;
    if (archive_read_open_filename(handle, path.c_str(), 1 << 16) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        int result = ARCHIVE_OK;
        while ((result = archive_read_next_header(handle, &entry)) >= ARCHIVE_WARN) {
            // One encrypted member is enough, and later plain ones do not undo it.
            encrypted = encrypted || archive_entry_is_encrypted(entry);
            if (archive_read_data_skip(handle) < ARCHIVE_WARN)
                break;
        }
        // The text belongs to the handle, so it must be examined before archive_read_free. It may
        // be null when nothing went wrong.
        const char* text = archive_error_string(handle);
        // Leaving out the first letter matches both "Encrypted" and "encryption".
        encrypted = encrypted || (text && std::string(text).find("ncrypt") != std::string::npos);
    } else {
        encrypted = true;  // an archive libarchive cannot even open: as if it were
    }
    archive_read_free(handle);
    return encrypted;
}

// Gives each test a fresh folder with compressible files, an empty file and nested folders, and
// skips the test where 7zz is missing.
class SevenZipHeaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!toolAvailable("7zz"))
            GTEST_SKIP() << "7zz missing";
        writeFile(folder_ / "a.txt", std::string(200000, 'a') + "tail");
        writeFile(folder_ / "b.so", std::string(70000, '\x90') + "elf");
        writeFile(folder_ / "empty", "");
        std::filesystem::create_directories(folder_ / "sub/deeper");
        writeFile(folder_ / "sub/c.txt", "c");
    }

    // Changes into the folder first, so the archive stores relative names. The failure is recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::filesystem::path make(const std::string& name, const std::string& switches, const std::string& what = "a.txt b.so empty sub")
    {
        const std::string command = "cd " + quoted(folder_.path()) + " && 7zz a -bso0 -bsp0 " + switches + " " + name + " " + what;
        EXPECT_EQ(runCommand(command), 0) << command;
        return folder_ / name;
    }

    ScratchFolder folder_;
};

}  // namespace

TEST_F(SevenZipHeaders, TellNoEncryptionOnlyWhereThereIsNone)
{
    struct Row {
        const char* name;
        const char* switches;
        const char* what;
        bool noEncryption;
    };
    // The rows vary what the check must parse: packed or plain headers (-mhc), solid or separate
    // blocks (-ms), different coders, and an archive whose entries have no data at all. With
    // -mhe=on even the names are encrypted.
    const Row rows[] = {
        {"solid.7z", "", "a.txt b.so empty sub", true},
        {"plain-header.7z", "-mhc=off", "a.txt b.so empty sub", true},
        {"stored.7z", "-mx=0", "a.txt b.so empty sub", true},
        {"per-file.7z", "-ms=off -mx=1", "a.txt b.so empty sub", true},
        {"ppmd.7z", "-m0=PPMd", "a.txt b.so empty sub", true},
        {"bzip2.7z", "-m0=BZip2", "a.txt sub", true},
        {"lzma-filters.7z", "-m0=BCJ -m1=LZMA", "b.so", true},
        {"only-empty.7z", "", "empty sub/deeper", true},
        {"encrypted.7z", "-pSECRET -mhe=off", "a.txt b.so empty sub", false},
        {"encrypted-plain-header.7z", "-pSECRET -mhe=off -mhc=off", "a.txt b.so", false},
        {"hidden.7z", "-pSECRET -mhe=on", "a.txt b.so empty sub", false},
        {"one-encrypted.7z", "-pSECRET -mhe=off -ms=off", "a.txt", false},
    };
    for (const Row& row : rows) {
        const std::filesystem::path archive = make(row.name, row.switches, row.what);
        EXPECT_EQ(sevenZipHoldsNoEncryption(archive), row.noEncryption) << row.name;
        // The walk is an independent witness, so a wrong expectation in the table fails here too.
        EXPECT_EQ(walkMeetsEncryption(archive), !row.noEncryption) << row.name;
        EXPECT_EQ(sevenZipBytesHoldNoEncryption(bytesOf(readFile(archive))), row.noEncryption) << row.name;
    }
    // Not 7z at all, or not there.
    writeFile(folder_ / "text.7z", "7z is not this");
    // False here means "not shown to be free of encryption"; a missing file must give it as well,
    // without throwing.
    EXPECT_FALSE(sevenZipHoldsNoEncryption(folder_ / "text.7z"));
    EXPECT_FALSE(sevenZipHoldsNoEncryption(folder_ / "absent.7z"));
    EXPECT_FALSE(sevenZipBytesHoldNoEncryption({}));
}

// However the headers are damaged or cut, an archive with encrypted members is never taken
// for one without: the walk then decides, as it did before the check.
TEST_F(SevenZipHeaders, DamageNeverHidesEncryption)
{
    for (const char* switches : {"-pSECRET -mhe=off", "-pSECRET -mhe=off -mhc=off"}) {
        const std::string bytes = readFile(make("damaged.7z", switches));
        // 7zz adds to an archive that already exists, so the next pass needs the name to be free.
        std::filesystem::remove(folder_ / "damaged.7z");
        ASSERT_GT(bytes.size(), 64u);
        // The start header and the headers at the end, every byte of them flipped in turn.
        const std::size_t tail = std::min<std::size_t>(bytes.size() - 32, 400);
        std::vector<std::size_t> places;
        for (std::size_t at = 0; at < 32; ++at)
            places.push_back(at);
        for (std::size_t at = bytes.size() - tail; at < bytes.size(); ++at)
            places.push_back(at);
        for (const std::size_t at : places) {
            // The lowest bit, the highest bit and the whole byte: 0x37 becomes 0x36, 0xB7 and
            // 0xC8.
            for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                std::vector<std::uint8_t> damaged = bytesOf(bytes);
                damaged[at] ^= flip;
                EXPECT_FALSE(sevenZipBytesHoldNoEncryption(damaged)) << switches << " byte " << at << " ^ " << int(flip);
            }
        }
        // Lengths run 0, 7, 14 and so on, and stay below the full size, so each cut loses at least
        // one byte.
        for (std::size_t length = 0; length < bytes.size(); length += 7)
            EXPECT_FALSE(sevenZipBytesHoldNoEncryption(bytesOf(bytes.substr(0, length)))) << switches << " cut at " << length;
    }
}
