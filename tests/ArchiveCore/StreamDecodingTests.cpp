/*
 * Compares three ways of reading gzip, xz and zstd streams: libarchive's own filters, the
 * project's decoders inside libarchive's reads, and the same decoders ahead on another thread.
 * Each row of a table gives the bytes of a compressed file, intact or damaged, and what the
 * decoders may make of them. checkRow writes the bytes, reads listing and members in the three
 * ways, and compares the results as text, failures included. The way of reading is chosen by
 * process-wide settings, which a scope object sets and resets, so readings must run one after
 * another.
 */
#include "ArchiveCore/DecodedStream.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/CompressedStreams.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>

using namespace corvale;
using namespace corvale::test;

namespace {

constexpr std::int64_t someTime = 1700000000;

// The ways a compressed stream can be read: by libarchive's own filters, and by our decoders
// inside libarchive's reads or ahead of them on a thread of their own.
enum class Decoding { libarchive, oursInline, oursAhead };

// Selects a way of decoding for as long as it lives. The destructor sets fixed defaults and not
// the values it found, so one scope must not be nested in another.
class DecodingFor {
public:
    explicit DecodingFor(Decoding decoding)
    {
        DecodedStream::setEnabled(decoding != Decoding::libarchive);
        // One thread leaves none to decode ahead, so the work happens inside the reads; four allow
        // a separate decoding thread.
        setParallelThreadCount(decoding == Decoding::oursInline ? 1 : 4);
    }
    ~DecodingFor()
    {
        DecodedStream::setEnabled(true);
        setParallelThreadCount(0);
    }
};

std::string fingerprint(const std::string& bytes)
{
    // Each byte is mixed in by XOR and a multiplication that wraps at 64 bits, so the order of the
    // bytes matters. The cast keeps bytes from 0x80 up from being sign-extended. With the length
    // in front, a failing row prints one short line instead of hundreds of thousands of bytes.
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(hash);
}

// What a read gave, in words a failing row can print: its result, or its failure.
std::string outcome(const std::function<std::string()>& read)
{
    try {
        return read();
    } catch (const LibArchiveError& error) {
        std::ostringstream out;
        // The wording is relied on below: fails looks for "failed" at the start, and
        // failsAsDamaged for the title in its brackets.
        out << "failed (" << static_cast<int>(error.code()) << "): " << error.raw() << " [" << error.problem().title() << "]";
        return out.str();
    } catch (const ZipEntryError& error) {
        return std::string("member error: ") + error.what();
    }
}

// Writes one line per entry, with the path first and a space after it; membersOf cuts the lines at
// that space. If the listing fails part way, the lines so far are dropped and the failure text
// takes their place.
std::string listingOf(const std::filesystem::path& path)
{
    return outcome([&] {
        std::ostringstream out;
        for (const ArchiveEntry& entry : listArchive(path, ArchiveFormat::of(path))) {
            out << entry.path << (entry.isDirectory ? "/" : "") << (entry.isSymlink ? " link" : "") << " " << entry.uncompressedSize << " "
                << (entry.modified ? std::to_string(entry.modified.value().secondsSinceEpoch()) : "-") << "\n";
        }
        return out.str();
    });
}

// The generated comparison covers the listing and each member's result in order. GoogleTest finds
// PrintTo by itself and uses it when two readings differ.
struct Reading {
    std::string listing;
    std::vector<std::string> members;
    friend bool operator==(const Reading&, const Reading&) = default;
    friend void PrintTo(const Reading& reading, std::ostream* out)
    {
        *out << "\nlisting: " << reading.listing;
        for (const std::string& member : reading.members)
            *out << "\nmember: " << member;
    }
};

Reading readingOf(const std::filesystem::path& path, const std::vector<std::string>& members, Decoding decoding)
{
    // Must come before the listing is taken, as the settings have to hold for both the listing and
    // the member reads.
    DecodingFor scope(decoding);
    Reading reading {listingOf(path), {}};
    for (const std::string& member : members) {
        // Each member gets its own outcome, so a failure in one is recorded and the rest are still
        // read.
        reading.members.push_back(outcome([&] {
            const std::vector<std::uint8_t> bytes = readArchiveEntry(member, path, previewSizeLimit);
            return fingerprint(std::string(bytes.begin(), bytes.end()));
        }));
    }
    return reading;
}

// Both tests look at the listing alone; a member that cannot be read does not make a reading count
// as failed.
bool failsAsDamaged(const Reading& reading) { return reading.listing.find("[Damaged archive]") != std::string::npos; }
bool fails(const Reading& reading) { return reading.listing.rfind("failed", 0) == 0; }

// What a row expects of the decoders.
enum class Expect {
    same,              // every decoding gives the same listing and the same members
    damageOnlyWeSee,   // libarchive does not check what is wrong (gzip's trailer): ours fail as damaged
    nothingWrongOfOurs // a flipped byte: where libarchive fails ours fail as damaged or in its words,
                       // and where ours do not fail they give the archive's own bytes
};

// The file name carries the extension that goes with the compressed format, and rows may share a
// name because each one overwrites the file before reading it.
struct Row {
    std::string name;
    std::string fileName;
    std::string bytes;
    Expect expect;
};

// Changes a single bit, so 'a' (0x61) becomes 'A' (0x41). The position must lie inside the string.
std::string flipped(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    return bytes;
}

// The zeros go behind the tar's own end marker. A reader that stops at the marker has not yet
// reached the end of the compressed stream, which is where a gzip trailer sits.
std::string plainTar(const ScratchFolder& work, std::size_t trailingZeros = 0)
{
    const std::filesystem::path tar = work / "plain.tar";
    writeArchive(tar, "pax", "",
                 {ArchiveMember::directory("docs", someTime), ArchiveMember::file("docs/a.txt", textLikeBytes(300000, 1), someTime),
                  ArchiveMember::file("b.txt", textLikeBytes(150000, 2), someTime + 1), ArchiveMember::file("c.txt", "small\n", someTime),
                  ArchiveMember::file("d.txt", textLikeBytes(250000, 3), someTime + 2)});
    return readFile(tar) + std::string(trailingZeros, '\0');
}

std::vector<Row> tarRows(const std::string& plain, const std::string& zeroPadded)
{
    // A gzip member ends with four bytes of CRC-32 and four of length. Counted from the end, 7 is
    // therefore the second CRC byte and 2 the third length byte, and 5 before the end of a first
    // member is the last byte of its CRC.
    const std::string gz = gzipMembers(plain);
    // The cut is a position in the unpacked data. The first member is thus the same as compressing
    // the first 300000 bytes alone, which is how the row below finds its trailer.
    const std::string twoGz = gzipMembers(plain, {300000});
    // Blocks of 65536 bytes split the 700006 bytes of file data, plus tar headers, into more than
    // ten. An xz stream ends in a 12-byte footer, so cutting 14 bytes reaches into the index, and
    // a flip 9 from the end hits the footer.
    const std::string xz = xzStreams(plain, {}, 64 << 10);
    const std::string zst = zstdFrames(plain, {200000});
    const std::string paddedGz = gzipMembers(zeroPadded);
    std::vector<Row> rows = {
        {"gzip, one member", "a.tar.gz", gz, Expect::same},
        {"gzip, members cut in a header, in data and empty", "a.tar.gz", gzipMembers(plain, {0, 100, 1000, 400000}), Expect::same},
        {"gzip, bytes after the last member", "a.tar.gz", gz + "not gzip at all", Expect::same},
        {"gzip, zeros after the last member", "a.tar.gz", gz + std::string(1024, '\0'), Expect::same},
        {"gzip, a partial header after the last member", "a.tar.gz", gz + "\x1f\x8b\x08", Expect::same},
        {"gzip, a header whose name runs to the end", "a.tar.gz", gz + std::string("\x1f\x8b\x08\x08\0\0\0\0\0\3name", 14), Expect::same},
        {"gzip, a header whose extra field runs past the end", "a.tar.gz", gz + std::string("\x1f\x8b\x08\x04\0\0\0\0\0\3\xff\x00", 12),
         Expect::same},
        {"gzip, cut in the data", "a.tar.gz", gz.substr(0, gz.size() * 2 / 3), Expect::same},
        // libarchive's walk sees the member's data end short; ours sees the trailer too.
        {"gzip, cut in the trailer", "a.tar.gz", gz.substr(0, gz.size() - 3), Expect::nothingWrongOfOurs},
        {"gzip, wrong CRC-32", "a.tar.gz", flipped(gz, gz.size() - 7), Expect::damageOnlyWeSee},
        {"gzip, wrong length", "a.tar.gz", flipped(gz, gz.size() - 2), Expect::damageOnlyWeSee},
        {"gzip, the first member's trailer wrong", "a.tar.gz", flipped(twoGz, gzipMembers(plain.substr(0, 300000)).size() - 5),
         Expect::damageOnlyWeSee},
        {"gzip, wrong trailer after the tar's end", "a.tar.gz", flipped(paddedGz, paddedGz.size() - 6), Expect::damageOnlyWeSee},
        {"xz, blocks with their sizes", "a.tar.xz", xz, Expect::same},
        {"xz, one block", "a.tar.xz", xzStreams(plain), Expect::same},
        {"xz, three streams and stream padding", "a.tar.xz", xzStreams(plain, {1000, 300000}, 64 << 10) + std::string(8, '\0'),
         Expect::same},
        {"xz, padding that is not a multiple of four", "a.tar.xz", xz + std::string(3, '\0'), Expect::same},
        {"xz, bytes after the stream", "a.tar.xz", xz + "not xz", Expect::same},
        {"xz, cut in the data", "a.tar.xz", xz.substr(0, xz.size() / 2), Expect::same},
        {"xz, cut in the index", "a.tar.xz", xz.substr(0, xz.size() - 14), Expect::same},
        {"xz, wrong stream footer", "a.tar.xz", flipped(xz, xz.size() - 9), Expect::same},
        {"zstd, two frames", "a.tar.zst", zst, Expect::same},
        {"zstd, bytes after the frames", "a.tar.zst", zst + "not zstd", Expect::same},
        {"zstd, cut in the data", "a.tar.zst", zst.substr(0, zst.size() / 2), Expect::same},
        {"zstd, wrong checksum", "a.tar.zst", flipped(zst, zst.size() - 2), Expect::same},
    };
    // Spreads single-bit damage over each file. gzip gets the looser expectation because
    // libarchive leaves its trailer unchecked: a flip that still unpacks can pass there and fail
    // with our decoders.
    for (const int percent : {5, 20, 35, 50, 65, 80, 95}) {
        const std::string at = " (flipped at " + std::to_string(percent) + " %)";
        rows.push_back({"gzip" + at, "a.tar.gz", flipped(gz, gz.size() * percent / 100), Expect::nothingWrongOfOurs});
        rows.push_back({"xz" + at, "a.tar.xz", flipped(xz, xz.size() * percent / 100), Expect::same});
        rows.push_back({"zstd" + at, "a.tar.zst", flipped(zst, zst.size() * percent / 100), Expect::same});
    }
    return rows;
}

std::vector<Row> rawRows()
{
    const std::string text = textLikeBytes(400000, 9);
    // The second argument cuts the text into members and the third gives each member's header its
    // time and name, so two cuts go with three headers.
    const std::string gz = gzipMembers(text, {}, {{someTime, "note.txt"}});
    return {
        {"raw gzip with the time in its header", "note.txt.gz", gz, Expect::same},
        {"raw gzip without a time", "note.txt.gz", gzipMembers(text), Expect::same},
        // libarchive's filter tells the time of the last header it read before its first block
        // was full.
        {"raw gzip, a short first member", "note.txt.gz", gzipMembers(text, {10, 100000}, {{someTime, ""}, {someTime + 60, ""}, {someTime + 120, ""}}),
         Expect::same},
        {"raw gzip, a long first member", "note.txt.gz", gzipMembers(text, {200000}, {{someTime, ""}, {someTime + 60, ""}}), Expect::same},
        {"raw gzip, a later member without a time", "note.txt.gz", gzipMembers(text, {10}, {{someTime, ""}, {}}), Expect::same},
        {"raw gzip inside gzip", "note.txt.gz", gzipMembers(gzipMembers(text, {}, {{someTime + 5, ""}}), {}, {{someTime, ""}}), Expect::same},
        {"raw gzip, wrong CRC-32", "note.txt.gz", flipped(gz, gz.size() - 8), Expect::damageOnlyWeSee},
        {"raw xz", "note.txt.xz", xzStreams(text, {100}, 64 << 10), Expect::same},
        // A member that is not there: libarchive stops looking at its end, we check the rest.
        {"raw xz, cut", "note.txt.xz", xzStreams(text).substr(0, 30000), Expect::nothingWrongOfOurs},
    };
}

// Takes each line up to its first space, so "docs/a.txt 300000 1700000000" gives "docs/a.txt". The
// extra name at the end is in no archive, which makes the failure for an absent member part of the
// comparison.
std::vector<std::string> membersOf(const std::string& listing)
{
    std::vector<std::string> members;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        members.push_back(line.substr(0, line.find(' ')));
    members.push_back("missing.txt");
    return members;
}

// Reads one row in the three ways. The two readings by our decoders must agree whatever the row
// expects, so the cases below need to look at one of them.
void checkRow(const Row& row, const std::filesystem::path& path, const std::vector<std::string>& members, const Reading& intact)
{
    SCOPED_TRACE(row.name);
    writeFile(path, row.bytes);
    const Reading theirs = readingOf(path, members, Decoding::libarchive);
    const Reading inline_ = readingOf(path, members, Decoding::oursInline);
    const Reading ahead = readingOf(path, members, Decoding::oursAhead);
    EXPECT_EQ(inline_, ahead) << "one thread or two";
    switch (row.expect) {
    case Expect::same: EXPECT_EQ(theirs, inline_); break;
    case Expect::damageOnlyWeSee:
        EXPECT_FALSE(failsAsDamaged(theirs)) << "libarchive saw it: the row tests nothing";
        EXPECT_TRUE(failsAsDamaged(inline_)) << inline_.listing;
        break;
    case Expect::nothingWrongOfOurs:
        // A failure of libarchive may be repeated word for word; any other result of ours must
        // then be a report of damage.
        if (fails(theirs) && theirs != inline_) {
            EXPECT_TRUE(failsAsDamaged(inline_)) << inline_.listing;
        }
        // Success is accepted only with the contents of the undamaged archive, so a flipped byte
        // can never slip through as changed data.
        if (!fails(inline_)) {
            EXPECT_EQ(inline_, intact) << "bytes that are not the archive's";
        }
        break;
    }
}

}  // namespace

TEST(StreamDecoding, EveryDecoderGivesTheSameListingsAndMembers)
{
    ScratchFolder work;
    const std::string plain = plainTar(work);
    // Two MiB of zeros follow the tar's end, for the row whose broken trailer lies behind them.
    const std::string zeroPadded = plainTar(work, 2 << 20);
    const std::filesystem::path intactPath = work / "intact.tar";
    writeFile(intactPath, plain);
    const std::vector<std::string> members = membersOf(listingOf(intactPath));
    // The uncompressed tar, read by libarchive, is the reference that damaged rows are measured
    // against.
    const Reading intact = readingOf(intactPath, members, Decoding::libarchive);
    // One folder, four files and the missing name make 6; fewer would mean that the rows compare
    // less than they seem to.
    ASSERT_EQ(members.size(), 6u) << intact.listing;
    for (const Row& row : tarRows(plain, zeroPadded))
        checkRow(row, work / row.fileName, members, intact);
}

TEST(StreamDecoding, RawStreamsKeepTheirMemberAndItsTime)
{
    ScratchFolder work;
    for (const Row& row : rawRows()) {
        const std::filesystem::path path = work / row.fileName;
        // "other" does not exist in the stream, so its failure is compared too. The empty reading
        // given as intact can never equal a reading with two members, so the cut xz row passes
        // only if our decoders fail on it.
        checkRow(row, path, {"note.txt", "other"}, {});
    }
}
