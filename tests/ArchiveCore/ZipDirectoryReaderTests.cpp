/*
 * Tests the reading of a ZIP's central directory, from finding the end record to the fields of
 * each entry. Large tables forge one detail at a time with ZipBuilder, write the file, and compare
 * the listing or the error code with the row's expectation. Smaller tests call the search for the
 * end record, the decoding of names and the conversion of MS-DOS dates directly. Dates depend on
 * the process's time zone, so tests that check exact times set TZ for their own duration. The last
 * test turns from forged files to archives made by the zip tool.
 */
#include "ArchiveCore/NotRegularFileError.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

using namespace corvale;
using namespace corvale::test;

namespace {

// Sixteen below 2^64, so adding 16 or more wraps around to a small number that would pass a
// careless range check.
constexpr std::uint64_t wrapOffset = 0xFFFFFFFFFFFFFFF0ull;

// Sets TZ for one test and puts the previous value back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Copied before setenv, because the pointer from getenv may no longer be valid once the
        // environment changes.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set is removed again rather than set to something. tzset must
    // follow, or the C library may go on using the test's zone.
    ~ScopedTimeZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> previous_;
};

// The C library accepts a zone name it does not know without reporting an error, and the times
// would then be wrong for no visible reason.
bool zoneInstalled(const std::string& zone) { return std::filesystem::exists("/usr/share/zoneinfo/" + zone); }

// Puts the checked fields into one line, so a single comparison covers them and a failure shows
// the whole entry. A missing date reads "none", which keeps it apart from the time 0.
std::string describe(const ArchiveEntry& entry)
{
    std::ostringstream out;
    out << "path=" << entry.path << " dir=" << entry.isDirectory << " link=" << entry.isSymlink << " encrypted=" << entry.isEncrypted << " method=" << entry.method
        << " compressed=" << entry.compressedSize << " uncompressed=" << entry.uncompressedSize << " offset=" << entry.localHeaderOffset << " modified=";
    if (entry.modified)
        out << entry.modified.value().secondsSinceEpoch();
    else
        out << "none";
    return out.str();
}

// Order is kept, so tests that compare the result also check the order of the directory.
std::vector<std::string> pathsOf(const std::vector<ArchiveEntry>& entries)
{
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

ZipBuilder twoMembers()
{
    ZipBuilder zip;
    zip.add("a.txt", "alpha");
    zip.add("b.txt", "bravo");
    return zip;
}

// A builder with its layout already known, for cases that forge fields relative to it.
ZipBuilder laidOut(ZipBuilder zip)
{
    // Called for its side effect: building fills in directorySize and directoryOffset, and the
    // bytes are thrown away. The caller can then forge end fields relative to the real values and
    // build again.
    zip.build();
    return zip;
}

// Makes a complete 22-byte end record without a comment: 4 bytes of signature, four 16-bit fields,
// two 32-bit ones and the comment length. The count appears twice, for this disk and in total.
std::string fakeEndRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset)
{
    return le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) + le32(size) + le32(offset) + le16(0);
}

// The bytes come from a function, so each file is built inside its own row's trace. A row has
// either an error code or the exact list of paths; without an error an empty list means an empty
// archive.
struct OutcomeCase {
    const char* label;
    std::function<std::string()> bytes;
    std::optional<ZipError::Code> error;
    std::vector<std::string> paths;  // when no error
};

}  // namespace

TEST(ZipDirectoryReader, WholeFileOutcomes)
{
    // The rows draw a line between two results. A directory that stops after some good headers is
    // listed as far as it goes, while one whose position or size cannot be right, or whose header
    // is cut, is an error.
    const std::vector<OutcomeCase> cases = {
        {"21-byte file", [] { return std::string(21, '\0'); }, ZipError::Code::notAZip, {}},
        {"22-byte empty archive", [] { return ZipBuilder().build(); }, std::nullopt, {}},
        {"no end record anywhere", [] { return std::string(4096, 'x'); }, ZipError::Code::notAZip, {}},
        {"signature too close to the end to hold a record", [] { return std::string(100, 'x') + le32(0x06054b50) + std::string(17, '\0'); }, ZipError::Code::notAZip, {}},
        {"65,535-byte comment",
         [] {
             // The comment length has 16 bits, so 65535 is its largest value. The record then
             // starts 65535 + 22 = 65557 bytes before the end, the farthest place that has to be
             // searched.
             ZipBuilder zip = twoMembers();
             zip.archiveComment = std::string(65535, 'c');
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"record one byte beyond the searched tail",
         [] {
             // The extra byte moves the record to 65558 bytes before the end, one more than the
             // search covers.
             ZipBuilder zip = twoMembers();
             zip.archiveComment = std::string(65535, 'c');
             zip.trailingGarbage = "g";
             return zip.build();
         },
         ZipError::Code::notAZip, {}},
        {"end signature inside the comment is the one nearest the end",
         [] {
             // The forged record stands behind the real one, so a search from the end meets it
             // first. It announces no entries, and the archive lists as empty instead of showing
             // the two members.
             ZipBuilder zip = twoMembers();
             zip.archiveComment = "see " + fakeEndRecord(0, 0, 0) + " here";
             return zip.build();
         },
         std::nullopt, {}},
        {"end signature inside member data is ignored",
         [] {
             // The real record lies nearer the end than the member's data, so it is found before
             // the forged one.
             ZipBuilder zip;
             zip.add("a.txt", fakeEndRecord(0, 0, 0));
             return zip.build();
         },
         std::nullopt, {"a.txt"}},
        {"trailing garbage after the comment",
         [] {
             // The record's comment length does not reach the end of the file here; the record
             // must be accepted all the same.
             ZipBuilder zip = twoMembers();
             zip.trailingGarbage = std::string(300, 'g');
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"self-extracting stub: offsets are taken as stored",
         [] {
             // A prefix set on the builder is counted in the offsets it writes, unlike one put in
             // front of finished bytes as in the rows that follow.
             ZipBuilder zip = twoMembers();
             zip.prefix = std::string(1000, 's');
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        // A stub put in front of an archive written without it: every offset is short by the
        // stub's length, as unzip and Python find from where the directory really ends.
        {"bytes in front of an archive whose offsets do not count them",
         [] { return std::string(1000, 's') + twoMembers().build(); }, std::nullopt, {"a.txt", "b.txt"}},
        {"bytes in front of a ZIP64 archive whose offsets do not count them",
         [] {
             // The locator's offset to the ZIP64 record is short by 777 as well, so that record
             // too has to be found in spite of the shift.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             return std::string(777, 's') + zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"bytes in front, and offsets that fit neither way",
         [] {
             // As stored, 5 points into the stub; with the 1000 bytes added it points into the
             // first local header. Neither is the start of a directory.
             ZipBuilder zip = twoMembers();
             zip.endOffset = 5;
             return std::string(1000, 's') + zip.build();
         },
         ZipError::Code::truncated, {}},
        {"announced 3, two headers and then garbage",
         [] {
             // The announced count is no promise: the two good headers are kept. The garbage has
             // 60 bytes, more than a header's fixed 46, so it is the missing signature that ends
             // the list and not the length.
             ZipBuilder zip = twoMembers();
             zip.endCount = 3;
             zip.directoryGarbage = std::string(60, 'g');
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"directory starts with garbage although entries are announced",
         [] {
             // The opposite of the row above: when not even the first header is good although
             // entries are announced, an empty list would hide the damage, so it is an error.
             ZipBuilder zip = twoMembers();
             zip.endOffset = 0;  // the first local header, not a directory header
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"second header's name runs past the directory's end",
         [] {
             // With two bytes less, the second header's fixed part still fits but its name is cut
             // to "b.t". A valid header that runs over the end is an error, even though the first
             // entry was read.
             ZipBuilder zip = laidOut(twoMembers());
             zip.endSize = static_cast<std::uint32_t>(zip.directorySize - 2);
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"first header's comment runs past the directory's end",
         [] {
             // The comment must be set before the layout is taken, so that directorySize includes
             // it. One byte less then cuts its last letter.
             ZipBuilder zip;
             zip.add("a.txt").comment = "a comment";
             zip = laidOut(zip);
             zip.endSize = static_cast<std::uint32_t>(zip.directorySize - 1);
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"fewer than 46 bytes left ends the list quietly",
         [] {
             // A valid signature and 20 zeros make 24 bytes. That is too short for a header, so it
             // ends the list and is not reported as a cut one.
             ZipBuilder zip = twoMembers();
             zip.directoryGarbage = le32(0x02014b50) + std::string(20, '\0');
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"directory size larger than the file",
         [] {
             // Just below 0xFFFFFFFF, the mark for a ZIP64 value, so it is taken as a real size of
             // almost 4 GiB.
             ZipBuilder zip = twoMembers();
             zip.endSize = 0xFFFFFFF0;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"directory offset beyond the end of the file",
         [] {
             ZipBuilder zip = laidOut(twoMembers());
             zip.endOffset = static_cast<std::uint32_t>(zip.directoryOffset + 1000);
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"ZIP64 offset plus size wrapping around 64 bits",
         [] {
             // A check that adds first and compares afterwards would see the small sum and accept
             // it, so the two values have to be tested without overflowing.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             zip.zip64Offset = wrapOffset;
             zip.zip64Size = 0x20;  // offset + size would wrap to 0x10
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"ZIP64 directory size of 2^63",
         [] {
             // This is the first value that turns negative in a signed 64-bit integer, so
             // converting it before the check could make it look small.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             zip.zip64Size = 1ull << 63;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"empty directory, no entries announced",
         [] {
             // Both members are still in the file, but the end record decides: no entries and no
             // directory is a valid empty archive.
             ZipBuilder zip = twoMembers();
             zip.endCount = 0;
             zip.endSize = 0;
             return zip.build();
         },
         std::nullopt, {}},
        {"empty directory although entries are announced",
         [] {
             // The count stays at 2 here, and a size of 0 contradicts it.
             ZipBuilder zip = twoMembers();
             zip.endSize = 0;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"count, size and offset from the ZIP64 record",
         [] {
             // The ordinary fields carry their ZIP64 marks, so the real values can come from
             // nowhere but the ZIP64 record.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"ZIP64 record not consulted when no field is marked",
         [] {
             // The record's offset is forged to 0, so using it would lead to the first local
             // header. The three ordinary fields hold real values, taken from a layout made
             // beforehand.
             ZipBuilder zip = laidOut(twoMembers());
             zip.zip64 = true;
             zip.zip64Offset = 0;
             zip.endCount = 2;
             zip.endSize = static_cast<std::uint32_t>(zip.directorySize);
             zip.endOffset = static_cast<std::uint32_t>(zip.directoryOffset);
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"count 0xFFFF without a locator is used as it is",
         [] {
             // 0xFFFF would normally send the reader to the ZIP64 record. Without one it is a
             // count of 65535, and the list ends with the directory after two entries.
             ZipBuilder zip = twoMembers();
             zip.endCount = 0xFFFF;
             return zip.build();
         },
         std::nullopt, {"a.txt", "b.txt"}},
        {"offset 0xFFFFFFFF without a locator is used as it is",
         [] {
             // Taken literally, 4294967295 lies far past the end of this small file, hence the
             // error.
             ZipBuilder zip = twoMembers();
             zip.endOffset = 0xFFFFFFFF;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"ZIP64 record with a wrong signature is ignored",
         [] {
             // With the record ignored, the marks in the ordinary fields are used as plain
             // numbers, and those point outside the file. The same holds for the two rows below.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             zip.zip64BadSignature = true;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"locator pointing past the end of the file is ignored",
         [] {
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             zip.locatorOffset = 1u << 20;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
        {"locator offset past any file position is ignored",
         [] {
             // Adding the 56 bytes of a ZIP64 end record to this offset would wrap around to 40, a
             // position inside the file.
             ZipBuilder zip = twoMembers();
             zip.zip64 = true;
             zip.locatorOffset = wrapOffset;
             return zip.build();
         },
         ZipError::Code::truncated, {}},
    };

    ScratchFolder folder;
    for (const OutcomeCase& row : cases) {
        SCOPED_TRACE(row.label);
        const auto path = folder / "case.zip";
        writeFile(path, row.bytes());
        try {
            const auto entries = readZipDirectory(path);
            // Success is a failure of the row when it names an error. The count in the message
            // tells how much was listed wrongly.
            EXPECT_FALSE(row.error) << "listed " << entries.size() << " entries";
            EXPECT_EQ(pathsOf(entries), row.paths);
        } catch (const ZipError& error) {
            // Must stop the test here if the row expects no error, because the next line
            // dereferences the optional.
            ASSERT_TRUE(row.error) << "unexpected ZipError " << static_cast<int>(error.code());
            EXPECT_EQ(error.code(), *row.error);
        }
    }
}

// Separates a file that cannot be opened, which is a ZipError, from something that exists but is
// not a regular file.
TEST(ZipDirectoryReader, UnopenableFilesAreUnreadable)
{
    ScratchFolder folder;
    try {
        readZipDirectory(folder / "missing.zip");
        ADD_FAILURE() << "listed";
    } catch (const ZipError& error) {
        EXPECT_EQ(error.code(), ZipError::Code::unreadable);
    }
    // A folder, like a FIFO, is no file at all: it says so.
    EXPECT_THROW(readZipDirectory(folder.path()), NotRegularFileError);
}

TEST(ZipDirectoryReader, FindEndRecordPicksTheSignatureNearestTheEnd)
{
    const std::string sig = le32(0x06054b50);
    const auto tailWith = [&](std::size_t size, std::initializer_list<std::size_t> positions) {
        // Starts from zeros, so the signatures placed at the given positions are the only ones in
        // the tail.
        std::string tail(size, '\0');
        for (std::size_t position : positions)
            tail.replace(position, 4, sig);
        return tail;
    };
    // A record needs 22 bytes, so in a tail of 40 it can start at 40 - 22 = 18 at the latest. A
    // signature at 19 is passed over in favour of the one at 3. An expected 0 is a record found at
    // the very start and differs from nullopt.
    const struct {
        const char* label;
        std::string tail;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"shorter than a record", tailWith(21, {0}), std::nullopt},
        {"exactly one record", tailWith(22, {0}), 0},
        {"two candidates", tailWith(40, {3, 18}), 18},
        {"a candidate too near the end is skipped", tailWith(40, {3, 19}), 3},
        {"only a candidate too near the end", tailWith(40, {19}), std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.tail.data());
        EXPECT_EQ(findEndRecord({bytes, row.tail.size()}), row.expected);
    }
}

TEST(ZipDirectoryReader, DecodeEntryName)
{
    // Valid UTF-8 stays as it is, flag or none. Without the flag anything else is code page
    // 437 as a whole; with it, each bad sequence is one replacement character.
    const struct {
        // Some literals are split because a hex escape takes in as many hex digits as follow:
        // without the break, "\x81" would swallow the "be" of "ber".
        std::string bytes;
        std::string unflagged;
        std::string flagged;
    } cases[] = {
        {"", "", ""},
        {"docs/readme.txt", "docs/readme.txt", "docs/readme.txt"},
        {"\x81" "ber", "\u00FCber", "\uFFFDber"},
        {"Gr\u00FC\u00DFe", "Gr\u00FC\u00DFe", "Gr\u00FC\u00DFe"},
        {"\x8E\xE1\xB0\xFF\x9E", "\u00C4\u00DF\u2591\u00A0\u20A7", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // 0xE1 0xB0 is one cut sequence
        {"\xF0\x9F\x98\x80.png", "\U0001F600.png", "\U0001F600.png"},
        {"a\xC0\x80" "b", "a\u2514\u00C7b", "a\uFFFD\uFFFDb"},          // overlong NUL
        {"\xE2\x82x", "\u0393\u00E9x", "\uFFFDx"},                      // a cut sequence
        {"\xED\xA0\x80", "\u03C6\u00E1\u00C7", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", "\u2320\u00C9\u00C7\u00C7", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"x\xF0\x9F\x98", "x\u2261\u0192\u00FF", "x\uFFFD"},
        {"\xC3\xA9\xE9", "\u251C\u2310\u0398", "\u00E9\uFFFD"},  // UTF-8 beside a bad byte
    };
    for (const auto& row : cases) {
        // Prints the bytes in escaped form, since many of these names are not valid text for a
        // terminal.
        SCOPED_TRACE(::testing::PrintToString(row.bytes));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.bytes.data());
        EXPECT_EQ(decodeEntryName({bytes, row.bytes.size()}, false), row.unflagged);
        EXPECT_EQ(decodeEntryName({bytes, row.bytes.size()}, true), row.flagged);
    }
}

// An MS-DOS date has no time zone, so the same fields mean different instants in different zones.
// The expected values are Unix seconds.
TEST(ZipDirectoryReader, DosDatesAreLocalWallClockTimes)
{
    // Noon in Berlin on 1 January 2025 is 11:00 UTC: 1735689600 for midnight UTC plus 39600 gives
    // 1735729200. At the spring change 01:59:58 and 03:00:00 are two seconds apart. The bit fields
    // can hold impossible values, which carry over: month 13 of 2024 equals January 2025, and
    // month 0 of 2025 is December 2024, 31 days or 2678400 seconds earlier.
    const struct {
        const char* zone;
        int year, month, day, hour, minute, second;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"Europe/Berlin", 2025, 1, 1, 12, 0, 0, 1735729200},
        {"Europe/Berlin", 2025, 1, 1, 12, 0, 58, 1735729258},
        {"Europe/Berlin", 2025, 7, 1, 12, 0, 0, 1751364000},  // summer time
        {"Europe/Berlin", 1980, 1, 1, 0, 0, 0, 315529200},
        // The spring change: the last minute of winter time and the first of summer time.
        {"Europe/Berlin", 2025, 3, 30, 1, 59, 58, 1743296398},
        {"Europe/Berlin", 2025, 3, 30, 3, 0, 0, 1743296400},
        {"Europe/Berlin", 2025, 10, 26, 1, 30, 0, 1761435000},
        {"Europe/Berlin", 2025, 10, 26, 4, 30, 0, 1761449400},
        // Out-of-range fields roll over.
        {"Europe/Berlin", 2024, 13, 1, 12, 0, 0, 1735729200},
        {"Europe/Berlin", 2025, 0, 1, 12, 0, 0, 1733050800},
        {"Europe/Berlin", 2025, 3, 0, 12, 0, 0, 1740740400},
        {"Europe/Berlin", 2024, 12, 31, 24, 0, 0, 1735686000},
        {"Europe/Berlin", 2024, 12, 31, 23, 60, 0, 1735686000},
        {"America/New_York", 2025, 7, 1, 12, 0, 0, 1751385600},
        {"America/New_York", 2025, 1, 1, 12, 0, 0, 1735750800},
        {"Asia/Kolkata", 2025, 1, 1, 12, 0, 0, 1735713000},
    };

    // Rows are grouped because TZ applies to the whole process: it is set once per zone, and that
    // zone's dates then share one listing.
    std::map<std::string, std::vector<std::size_t>> rowsByZone;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rowsByZone[cases[i].zone].push_back(i);

    ScratchFolder folder;
    for (const auto& [zone, rows] : rowsByZone) {
        // Missing zone data counts as a failure, not as a skip, and the remaining zones are still
        // tested.
        if (!zoneInstalled(zone)) {
            ADD_FAILURE() << "time zone data missing for " << zone;
            continue;
        }
        ScopedTimeZone scoped(zone.c_str());
        // Each date on its own, and all of them in one listing, whose cached offsets must
        // not leak from one entry into the next.
        ZipBuilder zip;
        for (std::size_t i : rows) {
            const auto& row = cases[i];
            // The date and time words are packed once and used twice, in the archive's member and
            // in the direct call to dosDate, so both routes are checked against the same number.
            const std::uint16_t date = dosDateWord(row.year, row.month, row.day);
            const std::uint16_t time = dosTimeWord(row.hour, row.minute, row.second);
            ZipMember& member = zip.add("f" + std::to_string(i));
            member.dosDate = date;
            member.dosTime = time;
            SCOPED_TRACE(::testing::Message() << zone << " row " << i);
            const OptionalArchiveTime got = dosDate(date, time);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got.value().secondsSinceEpoch(), *row.expected);
        }
        // Entries come back in the order they were added, so entry k belongs to rows[k]. Rows for
        // summer and winter stand next to each other, which is where an offset carried over would
        // show.
        const auto entries = readZipDirectory(zip.write(folder / "dates.zip"));
        ASSERT_EQ(entries.size(), rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << zone << " listed row " << rows[k]);
            ASSERT_TRUE(entries[k].modified.has_value());
            EXPECT_EQ(entries[k].modified.value().secondsSinceEpoch(), *cases[rows[k]].expected);
        }
    }

    // A date word of 0 means that no date was recorded, whatever the time word says. It does not
    // roll over as month 0 does in a date with a year.
    EXPECT_FALSE(dosDate(0, 0).has_value());
    EXPECT_FALSE(dosDate(0, dosTimeWord(12, 0, 0)).has_value());
}

TEST(ZipDirectoryReader, EntryFieldsFromTheHeader)
{
    // In UTC the wall-clock time and the stored instant agree, so the expected numbers hold on a
    // machine in any zone.
    ScopedTimeZone utc("UTC");
    // Every row expects modified=1735689600, the builder's default date word at midnight UTC,
    // unless it says otherwise.
    constexpr std::uint64_t big = 5000000000ull;
    // The value of big does not fit into 32 bits, so it can come from nowhere but a ZIP64 field.
    // In the row with the overlong block, the block claims 10 bytes but the timestamp block behind
    // it has 9 (4 of header, 1 of flags, 4 of time), so the walk stops before reading it.
    const struct {
        const char* label;
        // Changes the default member, docs/readme.txt with "hello", before the archive is written.
        // What a row leaves alone keeps the values of the plain row.
        std::function<void(ZipMember&)> shape;
        std::string expected;
    } cases[] = {
        {"plain stored file", [](ZipMember&) {},
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"deflated file",
         [](ZipMember& m) {
             // The expected compressed size is computed with deflateRaw, because the exact number
             // depends on the compressor.
             m.method = 8;
             m.data = std::string(1000, 'z');
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=8 compressed=" + std::to_string(deflateRaw(std::string(1000, 'z')).size()) +
             " uncompressed=1000 offset=0 modified=1735689600"},
        {"method passed through", [](ZipMember& m) { m.method = 12; },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=12 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"encrypted", [](ZipMember& m) { m.flags = 1; },
         "path=docs/readme.txt dir=0 link=0 encrypted=1 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unix symbolic link", [](ZipMember& m) { m.unixMode(0120777); },
         "path=docs/readme.txt dir=0 link=1 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unix folder without a slash", [](ZipMember& m) { m.unixMode(040755); },
         "path=docs/readme.txt dir=1 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"MS-DOS folder attribute",
         [](ZipMember& m) {
             // The attribute 0x10 means a folder only when the header names MS-DOS, host system 0,
             // as its origin; the row after next sets the same bit without that host.
             m.hostSystem = 0;
             m.externalAttributes = 0x10;
         },
         "path=docs/readme.txt dir=1 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"MS-DOS folder attribute from a Unix host means nothing",
         [](ZipMember& m) { m.externalAttributes = (0100644u << 16) | 0x10; },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unix link mode from an MS-DOS host means nothing",
         [](ZipMember& m) {
             // The host is set after the mode, so it is 0 whatever unixMode does to it. The mode
             // bits for a link must then be ignored.
             m.unixMode(0120777);
             m.hostSystem = 0;
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"name ending in a backslash",
         [](ZipMember& m) {
             // The backslash makes it a folder but stays in the path as it was stored.
             m.name = "docs\\";
             m.data.clear();
         },
         "path=docs\\ dir=1 link=0 encrypted=0 method=0 compressed=0 uncompressed=0 offset=0 modified=1735689600"},
        {"no date", [](ZipMember& m) { m.dosDate = 0; },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=none"},
        {"ZIP64 extra with only the uncompressed size",
         [](ZipMember& m) {
             // Two fields are marked but the extra field has one value. It goes to the
             // uncompressed size, which comes first, and the compressed size keeps its mark,
             // 4294967295, as a plain number.
             m.uncompressedSizeField = 0xFFFFFFFF;
             m.compressedSizeField = 0xFFFFFFFF;
             m.centralExtra = zip64Extra({big});
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=4294967295 uncompressed=5000000000 offset=0 modified=1735689600"},
        {"ZIP64 extra with all three values",
         [](ZipMember& m) {
             // Three different values, so a mix-up of uncompressed size, compressed size and
             // offset would show.
             m.uncompressedSizeField = 0xFFFFFFFF;
             m.compressedSizeField = 0xFFFFFFFF;
             m.localHeaderOffsetField = 0xFFFFFFFF;
             m.centralExtra = zip64Extra({big, big - 1, big - 2});
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=4999999999 uncompressed=5000000000 offset=4999999998 modified=1735689600"},
        {"ZIP64 extra values fill only the marked fields, in order",
         [](ZipMember& m) {
             // The uncompressed size is not marked and stays 5. The first value therefore goes to
             // the compressed size and the second to the offset.
             m.compressedSizeField = 0xFFFFFFFF;
             m.localHeaderOffsetField = 0xFFFFFFFF;
             m.centralExtra = zip64Extra({big, big + 1});
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5000000000 uncompressed=5 offset=5000000001 modified=1735689600"},
        {"ZIP64 extra after an unknown block",
         [](ZipMember& m) {
             // The unknown block takes 4 bytes of header and 3 of data, so the walk must go on
             // exactly 7 bytes further.
             m.uncompressedSizeField = 0xFFFFFFFF;
             m.centralExtra = extraBlock(0xCAFE, "abc") + zip64Extra({big});
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5000000000 offset=0 modified=1735689600"},
        {"extended timestamp overrides the MS-DOS date", [](ZipMember& m) { m.centralExtra = extendedTimestampExtra(1000000000); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1000000000"},
        {"extended timestamp amid padding: empty blocks of type zero and a tail too short for a block",
         [](ZipMember& m) {
             // A block of length 0 still takes its 4 header bytes, and the walk has to step over
             // them or it would never move on. The last three zeros are too few for another header
             // and end it without an error.
             m.centralExtra = extraBlock(0, "") + extendedTimestampExtra(1000000000) + extraBlock(0, std::string(4, '\0')) + std::string(3, '\0');
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1000000000"},
        {"extended timestamp is unsigned", [](ZipMember& m) { m.centralExtra = extendedTimestampExtra(0xFFFFFFFF); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=4294967295"},
        {"extended timestamp without a modification time", [](ZipMember& m) { m.centralExtra = extendedTimestampExtra(1000000000, 0x02); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"later extended timestamp wins",
         [](ZipMember& m) { m.centralExtra = extendedTimestampExtra(1000000000) + extendedTimestampExtra(1200000000); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1200000000"},
        {"extended timestamp also gives a date where MS-DOS had none",
         [](ZipMember& m) {
             // Without the extra field this date word would give no time at all, as in the "no
             // date" row.
             m.dosDate = 0;
             m.centralExtra = extendedTimestampExtra(1000000000);
         },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1000000000"},
        {"an overlong block ends the walk, even over a valid block inside it",
         [](ZipMember& m) { m.centralExtra = le16(0xCAFE) + le16(10) + extendedTimestampExtra(1000000000); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"blocks before an overlong one still count",
         [](ZipMember& m) { m.centralExtra = extendedTimestampExtra(1000000000) + le16(0xCAFE) + le16(50) + "xy"; },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1000000000"},
        {"Unicode path replaces a code-page name",
         [](ZipMember& m) {
             m.name = "\x81" "ber.txt";
             m.centralExtra = unicodePathExtra("\u00DCn\u00EFcode.txt");
         },
         "path=\u00DCn\u00EFcode.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unicode path of version 2 is ignored",
         [](ZipMember& m) {
             // The name falls back to the header's own, decoded from code page 437.
             m.name = "\x81" "ber.txt";
             m.centralExtra = unicodePathExtra("\u00DCn\u00EFcode.txt", 2);
         },
         "path=\u00FCber.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unicode path that is not UTF-8 is ignored",
         [](ZipMember& m) {
             // C0 80 is an overlong form of NUL and so not valid UTF-8. The whole field is passed
             // over, not repaired with replacement characters.
             m.name = "\x81" "ber.txt";
             m.centralExtra = unicodePathExtra("\xC0\x80");
         },
         "path=\u00FCber.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"Unicode path decides whether it is a folder",
         [](ZipMember& m) {
             // The header's name has no slash. The entry becomes a folder only if the test for one
             // is made after the name has been replaced.
             m.name = "plain";
             m.centralExtra = unicodePathExtra("folder/");
         },
         "path=folder/ dir=1 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
        {"local extra fields are not read",
         [](ZipMember& m) { m.localExtra = extendedTimestampExtra(1000000000); },
         "path=docs/readme.txt dir=0 link=0 encrypted=0 method=0 compressed=5 uncompressed=5 offset=0 modified=1735689600"},
    };

    ScratchFolder folder;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        ZipBuilder zip;
        // add returns a reference to the new member, which the row reshapes in place before
        // anything is written.
        row.shape(zip.add("docs/readme.txt", "hello"));
        zip.add("after", "x");  // the header after must still be found where the lengths say
        const auto entries = readZipDirectory(zip.write(folder / "entry.zip"));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(describe(entries[0]), row.expected);
        EXPECT_EQ(entries[1].path, "after");
        // The builder records the real position of each local header while writing, so this number
        // does not come from the reader under test.
        EXPECT_EQ(entries[1].localHeaderOffset, zip.localHeaderOffsets[1]);
    }
}

TEST(ZipDirectoryReader, ListsManyEntriesInDirectoryOrder)
{
    ZipBuilder zip;
    // Folders alternate and sizes run from 0 to 4, so entry 13 is dir6/file13 with 3 bytes.
    // Sorting or grouping by folder would break the order that is checked below.
    for (int i = 0; i < 3000; ++i)
        zip.add("dir" + std::to_string(i % 7) + "/file" + std::to_string(i), std::string(static_cast<std::size_t>(i % 5), 'x'));
    ScratchFolder folder;
    const auto entries = readZipDirectory(zip.write(folder / "many.zip"));
    // The checks here and in the loop stop at the first mismatch, which avoids thousands of
    // messages and an index past the end.
    ASSERT_EQ(entries.size(), zip.members.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].path, zip.members[i].name);
        ASSERT_EQ(entries[i].uncompressedSize, zip.members[i].data.size());
        ASSERT_EQ(entries[i].localHeaderOffset, zip.localHeaderOffsets[i]);
    }
}

// Archives written by Info-ZIP's zip, in its plain, forced-ZIP64 and streamed (data
// descriptor) forms, list the same members with the same sizes and read back unchanged.
TEST(ZipDirectoryReader, AgreesWithArchivesMadeByZip)
{
    // The test needs the zip program and is skipped, not failed, without it.
    if (!toolAvailable("zip"))
        GTEST_SKIP() << "zip is not installed";

    ScratchFolder folder;
    // The archives are written next to this folder and not into it, so zip never meets its own
    // output while it walks the files.
    const auto source = folder / "source";
    std::filesystem::create_directories(source / "docs");
    std::filesystem::create_directories(source / "data");
    std::filesystem::create_directories(source / "nested/deeper");
    std::map<std::string, std::string> files;
    std::string text;
    // Repetitive lines compress well, while the bytes made below hardly compress; together they
    // give zip a reason to use different methods.
    for (int i = 0; i < 40000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) + " of the archive\n";
    std::string noise;
    // A linear congruential generator with a fixed seed gives the same bytes in each run. The
    // unsigned state wraps at 32 bits by definition, and its top byte is used because the low bits
    // repeat quickly.
    std::uint32_t state = 12345;
    for (int i = 0; i < 300000; ++i) {
        state = state * 1103515245 + 12345;
        noise += static_cast<char>(state >> 24);
    }
    files["docs/readme.txt"] = "Read me.\n";
    files["docs/empty.txt"] = "";
    files["data/text.txt"] = text;
    files["data/noise.bin"] = noise;
    files["Gr\u00FC\u00DFe.txt"] = "hallo";
    for (const auto& [name, bytes] : files)
        writeFile(source / name, bytes);
    // Kept out of the files map, since what the archive holds for it depends on the variant: the
    // target's path or the target's contents.
    std::filesystem::create_symlink("docs/readme.txt", source / "link");

    // nested/ and nested/deeper/ hold no files, so they appear in a listing only if folder entries
    // are read.
    const std::set<std::string> folders = {"docs/", "data/", "nested/", "nested/deeper/"};
    const struct {
        const char* label;
        const char* command;
        bool keepsLinks;  // zip cannot store links when it writes to a pipe, so it follows them
    } variants[] = {
        {"plain", "zip -q -r -y -X ../out.zip .", true},
        {"forced ZIP64", "zip -q -r -y -X -fz ../out.zip .", true},
        {"streamed", "zip -q -r -X - . | cat > ../out.zip", false},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.label);
        const auto archive = folder / "out.zip";
        // zip updates an archive that already exists, so the previous variant's file would
        // otherwise be carried along.
        std::filesystem::remove(archive);
        ASSERT_EQ(runCommand("cd '" + source.string() + "' && " + variant.command), 0);

        const auto entries = readZipDirectory(archive);
        std::set<std::string> listed;
        for (const ArchiveEntry& entry : entries) {
            SCOPED_TRACE(entry.path);
            listed.insert(entry.path);
            EXPECT_EQ(entry.isDirectory, folders.count(entry.path) == 1);
            EXPECT_EQ(entry.isSymlink, variant.keepsLinks && entry.path == "link");
            EXPECT_FALSE(entry.isEncrypted);
            EXPECT_TRUE(entry.modified.has_value());
            if (entry.isSymlink) {
                // A stored link contains its target's path as data, here 15 bytes.
                EXPECT_EQ(entry.uncompressedSize, std::string("docs/readme.txt").size());
            } else if (!entry.isDirectory) {
                // In the streamed variant the link was followed, so its contents are those of the
                // file it points to.
                const std::string& original = files[entry.path == "link" ? "docs/readme.txt" : entry.path];
                EXPECT_EQ(entry.uncompressedSize, original.size());
                const auto bytes = readZipEntry(entry, archive, previewSizeLimit);
                // Compared inside EXPECT_TRUE, so a mismatch does not print hundreds of thousands
                // of bytes.
                EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == original);
            }
        }
        // Compared as sets, because the order in which zip walks the folders is its own affair.
        std::set<std::string> expected = folders;
        for (const auto& [name, bytes] : files)
            expected.insert(name);
        expected.insert("link");
        EXPECT_EQ(listed, expected);
    }

    const auto locked = folder / "locked.zip";
    ASSERT_EQ(runCommand("cd '" + source.string() + "' && zip -q -P secret ../locked.zip docs/readme.txt data/text.txt"), 0);
    // Encryption covers the members' data and not the directory, so names are listed without a
    // password.
    const auto entries = readZipDirectory(locked);
    ASSERT_EQ(entries.size(), 2u);
    for (const ArchiveEntry& entry : entries) {
        SCOPED_TRACE(entry.path);
        EXPECT_TRUE(entry.isEncrypted);
        // Reading without a password must throw rather than hand back scrambled bytes as if they
        // were the file.
        EXPECT_THROW(readZipEntry(entry, locked, previewSizeLimit), ZipEntryError);
    }
}
