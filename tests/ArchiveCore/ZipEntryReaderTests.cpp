/*
 * Runs the zip entry reader against small archives that are built on the fly, then bent or cut in
 * a chosen way. A fixture pairs an archive's bytes in memory with the directory entry read from
 * it, so a test can edit either before the bytes go back to disk. The streaming tests collect what
 * reaches the sink and the error that ended the read, which lets them check partial output
 * together with the failure. The remaining tests cover the call that gathers a whole member under
 * a size limit, including refusals made from the entry alone.
 */
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

using namespace corvale;
using namespace corvale::test;

namespace {

// Deterministic text that deflates to roughly a third of its size, so that large members
// span several input chunks.
std::string sampleText(std::size_t size)
{
    // Eight entries to match the three top bits of the state used as index below, so adding or
    // removing a word means changing the shift.
    static const char* const words[] = {"archive ", "member ", "folder ", "preview ", "deflate ", "stored ", "corvale ", "zip\n"};
    std::string text;
    std::uint32_t state = 7;
    while (text.size() < size) {
        // Unsigned arithmetic wraps at 2^32, which makes the sequence the same on every run. The
        // first step gives 7 * 1664525 + 1013904223 = 1025555898, whose top three bits are 1 and
        // whose last three digits are 898, so the text starts with "member 898".
        state = state * 1664525 + 1013904223;
        text += words[state >> 29];
        text += std::to_string(state % 1000);
    }
    // The loop appends a word and a number at a time and can overshoot, so the excess is trimmed
    // to give exactly the size asked for.
    text.resize(size);
    return text;
}

// An archive on disk and the entry to read from it: the directory reader's entry, possibly
// edited, and the file's bytes, possibly cut.
struct Fixture {
    // The whole archive, not just the member's data. Offsets in the entry index straight into this
    // string.
    std::string bytes;
    ArchiveEntry entry;
};

// Returns contents held in memory, so the fixture does not depend on the scratch file it was read
// from. Tests that need a file write these bytes out again. The checked at(0) throws if the
// directory lists nothing.
Fixture listed(const ZipBuilder& zip)
{
    ScratchFolder folder;
    const auto path = zip.write(folder / "listed.zip");
    return {readFile(path), readZipDirectory(path).at(0)};
}

// Builds an archive with one member. The shape callback runs after the member is added and before
// the archive is written, so its edits to sizes, CRC, names or payload end up in the bytes on
// disk; an empty callback is skipped.
Fixture single(std::string data, std::uint16_t method, const std::function<void(ZipMember&)>& shape = {})
{
    ZipBuilder zip;
    ZipMember& member = zip.add("member.bin", std::move(data), method);
    if (shape)
        shape(member);
    return listed(zip);
}

// The member's data ends `keep` bytes into it, and so does the file.
Fixture cutInFile(Fixture fixture, std::size_t keep)
{
    // The fixed part of a local header is 30 bytes, with the name length at offset 26 and the
    // extra length at 28, both little-endian. The local lengths are needed here because they may
    // differ from the directory's.
    const auto header = fixture.bytes.substr(fixture.entry.localHeaderOffset, 30);
    // The cast to an unsigned byte comes first because char may be signed: a length byte of 0x80
    // or more would otherwise turn negative and spoil the sum.
    const auto nameLength = static_cast<std::uint8_t>(header[26]) | (static_cast<std::uint8_t>(header[27]) << 8);
    const auto extraLength = static_cast<std::uint8_t>(header[28]) | (static_cast<std::uint8_t>(header[29]) << 8);
    // With the header at offset 0, a 10-byte name, no extra field and keep at 1000, the file ends
    // at 1040. The central directory is cut off as well, which is harmless because the entry was
    // read from it earlier.
    fixture.bytes.resize(fixture.entry.localHeaderOffset + 30 + static_cast<std::size_t>(nameLength + extraLength) + keep);
    return fixture;
}

// What one streaming read produced: the joined bytes, the size of each sink call in order, and the
// exception that ended it, or null after a normal return. Bytes and error can both be set.
struct Delivery {
    std::string bytes;
    std::vector<std::size_t> chunks;
    std::exception_ptr error;
};

// Writes the fixture out and streams its entry from there, so edits made to either half of the
// fixture take effect here.
Delivery stream(const Fixture& fixture)
{
    ScratchFolder folder;
    const auto path = folder / "archive.zip";
    writeFile(path, fixture.bytes);
    Delivery delivery;
    try {
        streamZipEntry(fixture.entry, path, [&](std::span<const std::uint8_t> chunk) {
            delivery.chunks.push_back(chunk.size());
            delivery.bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        });
    } catch (...) {
        // Catches everything rather than letting it escape, because the bytes delivered before the
        // failure are part of what the tests examine.
        delivery.error = std::current_exception();
    }
    return delivery;
}

// Rethrows the stored exception to find its type. A null error gives nullopt; another standard
// exception also gives nullopt but records a test failure first, so it cannot pass for a clean
// read.
std::optional<ZipEntryError::Code> entryErrorOf(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ZipEntryError& zipError) {
        return zipError.code();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "unexpected exception: " << other.what();
    }
    return std::nullopt;
}

}  // namespace

TEST(ZipEntryReader, StreamsMembers)
{
    const std::string text = sampleText(1500000);
    const std::string stored600k = sampleText(600000);
    // Fixtures are stored as functions, so each archive is built when its row runs. The stored
    // 600000-byte member must arrive as 262144, 262144 and 75712 bytes. Non-empty deflated rows
    // leave the chunk list empty, and for them only the upper bound on chunk size is checked.
    const struct {
        const char* label;
        std::function<Fixture()> fixture;
        std::string expected;
        std::vector<std::size_t> chunks;  // checked when not empty, or when expected is empty
    } cases[] = {
        {"empty stored member: the sink is never called", [] { return single("", 0); }, "", {}},
        {"empty deflated member: the sink is never called", [] { return single("", 8); }, "", {}},
        {"stored member in input-sized chunks", [&] { return single(stored600k, 0); }, stored600k, {262144, 262144, 600000 - 2 * 262144}},
        {"stored member of exactly one chunk", [&] { return single(stored600k.substr(0, 262144), 0); }, stored600k.substr(0, 262144), {262144}},
        {"deflated member over several input chunks", [&] { return single(text, 8); }, text, {}},
        {"deflated member with garbage after its end of stream",
         [&] { return single(text, 8, [&](ZipMember& m) { m.payload = deflateRaw(text) + std::string(5000, '\xAB'); }); }, text, {}},
        {"local name and extra longer than the directory's",
         [&] {
             return single(text, 8, [](ZipMember& m) {
                 // This name takes 28 bytes against 10 for "member.bin" in the directory. A reader
                 // that used the directory's lengths would start at least 18 bytes too early,
                 // inside the local header's variable part.
                 m.localName = "a-much-longer-local-name.bin";
                 m.localExtra = extraBlock(0xCAFE, std::string(300, 'e'));
             });
         },
         text, {}},
        {"local name shorter than the directory's, directory extras not local",
         [&] {
             return single(stored600k, 0, [](ZipMember& m) {
                 // The opposite mismatch: one byte of local name against ten in the directory.
                 // Going by the directory's lengths would skip the first bytes of the data.
                 m.localName = "m";
                 m.centralExtra = extendedTimestampExtra(1000000000) + extraBlock(0xCAFE, std::string(200, 'e'));
             });
         },
         stored600k, {262144, 262144, 600000 - 2 * 262144}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const Delivery got = stream(row.fixture());
        EXPECT_FALSE(got.error);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // and they run to 1.5 million bytes.
        EXPECT_TRUE(got.bytes == row.expected) << got.bytes.size() << " bytes instead of " << row.expected.size();
        // For an empty member the expected list is empty too, so even one sink call with a
        // zero-length chunk fails the row.
        if (!row.chunks.empty() || row.expected.empty()) {
            EXPECT_EQ(got.chunks, row.chunks);
        }
        for (std::size_t chunk : got.chunks)
            EXPECT_LE(chunk, zipChunkSize);
    }
}

TEST(ZipEntryReader, DamageIsReportedAfterWhatCouldBeDelivered)
{
    const std::string text = sampleText(1500000);
    // Used for its length, which places the cuts halfway through the compressed data or one byte
    // before its end.
    const std::string deflated = deflateRaw(text);
    std::string flipped = text;
    // The same change that the flipped-byte row makes in the archive. Stored data is passed on
    // before its checksum can be judged, so the delivered bytes have to match this altered text
    // rather than the original.
    flipped[1000] ^= 0x20;
    const struct {
        const char* label;
        std::function<Fixture()> fixture;
        std::string source;  // what was delivered must be a prefix of this
        bool someDelivered;
    } cases[] = {
        {"deflated data cut short by the end of the file", [&] { return cutInFile(single(text, 8), deflated.size() / 2); }, text, true},
        {"deflated data cut short inside the member",
         [&] { return single(text, 8, [&](ZipMember& m) { m.compressedSizeField = static_cast<std::uint32_t>(deflated.size() / 2); }); }, text, true},
        {"deflated data missing its last byte",
         [&] { return single(text, 8, [&](ZipMember& m) { m.compressedSizeField = static_cast<std::uint32_t>(deflated.size() - 1); }); }, text, true},
        {"stored data cut short by the end of the file", [&] { return cutInFile(single(text, 0), 300000); }, text, true},
        {"no deflate data at all", [] { return single("abc", 8, [](ZipMember& m) { m.payload = ""; }); }, "", false},
        {"invalid deflate block type", [] { return single("abc", 8, [](ZipMember& m) { m.payload = "\xFF\xFF\xFF\xFF"; }); }, "", false},
        {"local header offset holding other bytes",
         [] {
             Fixture f = single("hello", 0);
             // One byte further on, the four bytes at the offset are no longer the local header
             // signature.
             f.entry.localHeaderOffset += 1;
             return f;
         },
         "", false},
        {"local header offset past the end of the file",
         [] {
             Fixture f = single("hello", 0);
             f.entry.localHeaderOffset = f.bytes.size() + 100;
             return f;
         },
         "", false},
        {"local header cut short by the end of the file",
         [] {
             Fixture f = single("hello", 0);
             f.entry.localHeaderOffset = f.bytes.size() - 29;
             // A valid signature is planted 29 bytes before the end. The signature check alone
             // would accept it, so the row depends on the reader noticing that a 30-byte header
             // does not fit.
             f.bytes.replace(f.bytes.size() - 29, 4, le32(0x04034b50));
             return f;
         },
         "", false},
        {"local header offset near 2^64",
         [] {
             Fixture f = single("hello", 0);
             // Adding the 30-byte header to this offset wraps to 14, which looks like a position
             // inside the file. A bounds check made on the plain sum would let it through.
             f.entry.localHeaderOffset = 0xFFFFFFFFFFFFFFF0ull;
             return f;
         },
         "", false},
        // Data that decodes but is not what was stored: the CRC-32 in the directory tells.
        {"one flipped byte in stored data",
         [&] {
             Fixture f = single(text, 0);
             // Finds the data by its first 64 characters instead of parsing the header, then
             // changes the byte at index 1000 of the member, the same index as in the expected
             // text.
             f.bytes[f.bytes.find(text.substr(0, 64)) + 1000] ^= 0x20;
             return f;
         },
         flipped, true},
        {"deflated data whose bytes are not the recorded ones",
         [&] { return single(text, 8, [](ZipMember& m) { m.crcField = 0x12345678; }); }, text, true},
        {"data range wrapping around 64 bits",
         [] {
             Fixture f = single("hello", 0);
             f.entry.compressedSize = UINT64_MAX - 40;
             return f;
         },
         "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const Delivery got = stream(row.fixture());
        EXPECT_EQ(entryErrorOf(got.error), ZipEntryError::Code::damaged);
        EXPECT_EQ(!got.bytes.empty(), row.someDelivered);
        // A prefix test. If more bytes arrive than the source holds, compare sees two different
        // lengths and the check fails; with an empty source it passes only when nothing was
        // delivered.
        EXPECT_TRUE(row.source.compare(0, got.bytes.size(), got.bytes) == 0) << "delivered bytes are not the member's start";
    }
}

TEST(ZipEntryReader, SinkFailureStopsTheReadAtOnce)
{
    // Deliberately not derived from std::exception, so the test also shows that an arbitrary type
    // thrown by the sink comes out as it went in.
    struct SinkFull {};
    const std::string text = sampleText(900000);
    for (const std::uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        ScratchFolder folder;
        const Fixture fixture = single(text, method);
        const auto path = folder / "a.zip";
        writeFile(path, fixture.bytes);
        int calls = 0;
        EXPECT_THROW(streamZipEntry(fixture.entry, path,
                                    [&](std::span<const std::uint8_t>) {
                                        ++calls;
                                        throw SinkFull {};
                                    }),
                     SinkFull);
        // The stored member alone would need four chunks (900000 / 262144, rounded up), so a count
        // of one shows that no further chunk is offered after the throw.
        EXPECT_EQ(calls, 1);
    }
}

TEST(ZipEntryReader, FileErrorsPassThroughUnchanged)
{
    ScratchFolder folder;
    ArchiveEntry entry;
    entry.path = "a";
    try {
        // Only std::system_error is caught below. If the reader turned the failure into some
        // unrelated exception type, it would escape and fail the test.
        streamZipEntry(entry, folder / "missing.zip", [](std::span<const std::uint8_t>) {});
        ADD_FAILURE() << "read a missing archive";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(ZipEntryReader, ReadZipEntryRefusesWhatCannotBePreviewed)
{
    ScratchFolder folder;
    const auto missing = folder / "missing.zip";  // the refusals come before the file is opened
    // Starts from an ordinary deflated entry, 100 bytes expanding to 1000, and lets each row spoil
    // one property, so a refusal can be traced to that property.
    const auto entryWith = [](const std::function<void(ArchiveEntry&)>& shape) {
        ArchiveEntry entry;
        entry.path = "picture.png";
        entry.method = 8;
        entry.compressedSize = 100;
        entry.uncompressedSize = 1000;
        shape(entry);
        return entry;
    };
    const struct {
        const char* label;
        ArchiveEntry entry;
        ZipEntryError::Code expected;
    } cases[] = {
        {"encrypted", entryWith([](ArchiveEntry& e) { e.isEncrypted = true; }), ZipEntryError::Code::unsupported},
        {"symbolic link", entryWith([](ArchiveEntry& e) { e.isSymlink = true; }), ZipEntryError::Code::unsupported},
        {"bzip2", entryWith([](ArchiveEntry& e) { e.method = 12; }), ZipEntryError::Code::unsupported},
        {"method 1", entryWith([](ArchiveEntry& e) { e.method = 1; }), ZipEntryError::Code::unsupported},
        {"declared larger than the limit", entryWith([](ArchiveEntry& e) { e.uncompressedSize = 60000000; }), ZipEntryError::Code::tooLarge},
        {"declared 2^64 - 1", entryWith([](ArchiveEntry& e) { e.uncompressedSize = UINT64_MAX; }), ZipEntryError::Code::tooLarge},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        try {
            // Opening the missing file first would raise a file error, which the handler below
            // does not catch, so the order of the checks is tested as well as their result.
            readZipEntry(row.entry, missing, previewSizeLimit);
            ADD_FAILURE() << "read";
        } catch (const ZipEntryError& error) {
            EXPECT_EQ(error.code(), row.expected);
        }
    }
}

TEST(ZipEntryReader, ReadZipEntryCollectsUpToTheLimit)
{
    const std::string text = sampleText(1000000);
    const struct {
        const char* label;
        std::function<Fixture()> fixture;
        // The limit is inclusive: a member of 1000000 bytes passes with a limit of 1000000 and
        // fails with 999999. The understated rows declare 1000 and 10 bytes, which satisfies a
        // check of the declared size, so the limit must also be applied to the bytes that really
        // arrive.
        std::uint64_t limit;
        std::optional<ZipEntryError::Code> error;
    } cases[] = {
        {"deflated member within the limit", [&] { return single(text, 8); }, previewSizeLimit, std::nullopt},
        {"stored member exactly at the limit", [&] { return single(text, 0); }, text.size(), std::nullopt},
        {"understated deflated member expanding past the limit",
         [&] { return single(text, 8, [](ZipMember& m) { m.uncompressedSizeField = 1000; }); }, 100000, ZipEntryError::Code::tooLarge},
        {"understated stored member one byte past the limit",
         [&] { return single(text, 0, [](ZipMember& m) { m.uncompressedSizeField = 10; }); }, text.size() - 1, ZipEntryError::Code::tooLarge},
        {"overstated size is only an upper bound",
         [&] { return single(text, 8, [](ZipMember& m) { m.uncompressedSizeField = 50000000; }); }, previewSizeLimit, std::nullopt},
        {"damage passes through", [&] { return cutInFile(single(text, 8), 1000); }, previewSizeLimit, ZipEntryError::Code::damaged},
    };
    ScratchFolder folder;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const Fixture fixture = row.fixture();
        const auto path = folder / "a.zip";
        writeFile(path, fixture.bytes);
        try {
            const auto bytes = readZipEntry(fixture.entry, path, row.limit);
            // Reached only when the read succeeded, so a row that expects an error fails here.
            EXPECT_FALSE(row.error);
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == text);
        } catch (const ZipEntryError& error) {
            // Must be an ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(row.error) << error.what();
            EXPECT_EQ(error.code(), *row.error);
        }
    }
}

TEST(ZipEntryReader, EmptyStoredMemberReadsAsNoBytes)
{
    ScratchFolder folder;
    const Fixture fixture = single("", 0);
    const auto path = folder / "a.zip";
    writeFile(path, fixture.bytes);
    // The sink is never called for an empty member, so the result has to be a valid empty buffer
    // without any chunk having arrived.
    EXPECT_TRUE(readZipEntry(fixture.entry, path, previewSizeLimit).empty());
}
