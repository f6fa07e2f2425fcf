// ZIP files whose numbers lie: ZIP64 records and fields that point past the file or wrap
// around 64 bits, forged entry counts and directory bounds, members that overlap, and a
// small member that inflates far past the preview's limit. Each ends as the readers' rules
// say, without a file-layer error and without the lie buying memory or time.

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <variant>

namespace corvale::test {
namespace {

// What reading a member gives: its bytes, or the member reader's error.
using MemberResult = std::variant<std::string, ZipEntryError::Code>;

struct ForgedCase {
    std::string name;
    std::function<void(ZipBuilder&)> forge;
    // The listing's size, or the directory reader's error.
    std::variant<std::size_t, ZipError::Code> listing;
    // For a listing: what streaming each member gives, in order.
    std::vector<MemberResult> members;
};

const std::string alpha = "alpha alpha alpha";
const std::string beta(3000, 'b');

ZipBuilder sample()
{
    ZipBuilder builder;
    builder.add("alpha.txt", alpha);
    builder.add("beta.bin", beta, 8);
    return builder;
}

void zip64Sample(ZipBuilder& z)
{
    z.zip64 = true;
}

const std::vector<ForgedCase>& forgedCases()
{
    using Code = ZipError::Code;
    using Entry = ZipEntryError::Code;
    static const std::vector<ForgedCase> cases = {
        {"Zip64Honest", zip64Sample, std::size_t{2}, {alpha, beta}},
        {"Zip64LocatorPastTheFile", [](ZipBuilder& z) { z.zip64 = true; z.locatorOffset = 1u << 30; }, Code::truncated, {}},
        {"Zip64LocatorAtTheTopOf64Bits", [](ZipBuilder& z) { z.zip64 = true; z.locatorOffset = UINT64_MAX; }, Code::truncated, {}},
        {"Zip64RecordUnsigned", [](ZipBuilder& z) { z.zip64 = true; z.zip64BadSignature = true; }, Code::truncated, {}},
        {"Zip64DirectoryPastTheFile", [](ZipBuilder& z) { z.zip64 = true; z.zip64Offset = 1ull << 40; }, Code::truncated, {}},
        {"Zip64DirectoryAtTheTopOf64Bits", [](ZipBuilder& z) { z.zip64 = true; z.zip64Offset = UINT64_MAX; }, Code::truncated, {}},
        {"Zip64SizeWrapsAround", [](ZipBuilder& z) { z.zip64 = true; z.zip64Size = UINT64_MAX - 10; }, Code::truncated, {}},
        {"Zip64SizePastTheFile", [](ZipBuilder& z) { z.zip64 = true; z.zip64Size = 1ull << 40; }, Code::truncated, {}},
        {"Zip64CountOfAllOnes", [](ZipBuilder& z) { z.zip64 = true; z.zip64Count = UINT64_MAX; }, std::size_t{2}, {alpha, beta}},
        {"CountTooHigh", [](ZipBuilder& z) { z.endCount = 0xFFFE; }, std::size_t{2}, {alpha, beta}},
        {"CountZero", [](ZipBuilder& z) { z.endCount = 0; }, std::size_t{2}, {alpha, beta}},
        {"CountTooLow", [](ZipBuilder& z) { z.endCount = 1; }, std::size_t{2}, {alpha, beta}},
        {"CountWithGarbageAfterTheHeaders", [](ZipBuilder& z) { z.endCount = 9; z.directoryGarbage = std::string(100, 'g'); }, std::size_t{2}, {alpha, beta}},
        {"DirectoryOffsetIntoAHeader", [](ZipBuilder& z) { z.endOffset = 5; }, Code::truncated, {}},
        {"DirectorySizePastTheFile", [](ZipBuilder& z) { z.endSize = 0xFFFFFFF0; }, Code::truncated, {}},
        {"LocalHeaderOffsetOfAllOnes",
         [](ZipBuilder& z) {
             z.members[0].localHeaderOffsetField = 0xFFFFFFFF;
             z.members[0].centralExtra = zip64Extra({UINT64_MAX});
         },
         std::size_t{2}, {Entry::damaged, beta}},
        {"LocalHeaderOffsetPastTheFile", [](ZipBuilder& z) { z.members[1].localHeaderOffsetField = 0xFFFFFF00; }, std::size_t{2}, {alpha, Entry::damaged}},
        {"LocalHeaderOffsetSharedWithAnother",
         [](ZipBuilder& z) { z.members[1].localHeaderOffsetField = 0; z.members[1].method = 0; z.members[1].data = alpha; },
         std::size_t{2}, {alpha, alpha}},
        {"LocalHeaderOffsetAtTheDirectory",
         [](ZipBuilder& z) {
             z.build();
             z.members[1].localHeaderOffsetField = static_cast<std::uint32_t>(z.directoryOffset);
         },
         std::size_t{2}, {alpha, Entry::damaged}},
        {"CompressedSizeOfAllOnes",
         [](ZipBuilder& z) {
             z.members[0].compressedSizeField = 0xFFFFFFFF;
             z.members[0].centralExtra = zip64Extra({UINT64_MAX});
         },
         std::size_t{2}, {Entry::damaged, beta}},
        {"CompressedSizePastTheFile", [](ZipBuilder& z) { z.members[0].compressedSizeField = 0x7FFFFFFF; }, std::size_t{2}, {Entry::damaged, beta}},
        {"DeflateCutShortBySize", [](ZipBuilder& z) { z.members[1].compressedSizeField = 10; }, std::size_t{2}, {alpha, Entry::damaged}},
    };
    return cases;
}

class ForgedFields : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedFields, EndAsTheRulesSay)
{
    const ForgedCase& forged = GetParam();
    ZipBuilder builder = sample();
    forged.forge(builder);
    ScratchFolder scratch;
    const std::filesystem::path path = builder.write(scratch / "forged.zip");

    std::vector<ArchiveEntry> entries;
    try {
        entries = readZipDirectory(path);
    } catch (const ZipError& error) {
        ASSERT_TRUE(std::holds_alternative<ZipError::Code>(forged.listing)) << "unexpected ZipError";
        EXPECT_EQ(error.code(), std::get<ZipError::Code>(forged.listing));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::size_t>(forged.listing)) << "listed " << entries.size() << " entries";
    ASSERT_EQ(entries.size(), std::get<std::size_t>(forged.listing));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].path);
        MemberResult result;
        try {
            std::string bytes;
            streamZipEntry(entries[i], path, [&](std::span<const std::uint8_t> chunk) { bytes.append(chunk.begin(), chunk.end()); });
            result = bytes;
        } catch (const ZipEntryError& error) {
            result = error.code();
        }
        EXPECT_EQ(result, forged.members[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ForgedFields, ::testing::ValuesIn(forgedCases()), [](const auto& info) { return info.param.name; });

// Members that share data: several directory headers naming one local header, and a member
// whose local header sits inside another member's data. Nothing forbids either; each read
// gives the bytes its own header leads to.
TEST(OverlappingMembers, ReadWhatTheirHeadersLeadTo)
{
    // The inner member is a complete local header and data, stored as the outer's content.
    const std::string innerData = "inner data";
    const std::string innerName = "inner.txt";
    const std::string innerLocal = le32(0x04034b50) + le16(20) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0) +
                                   le32(static_cast<std::uint32_t>(innerData.size())) + le32(static_cast<std::uint32_t>(innerData.size())) +
                                   le16(static_cast<std::uint16_t>(innerName.size())) + le16(0) + innerName + innerData;
    ZipBuilder builder;
    builder.add("outer.bin", innerLocal);
    const std::uint32_t outerData = static_cast<std::uint32_t>(30 + std::string("outer.bin").size());
    ZipMember& copy = builder.add("copy.bin", innerLocal);
    copy.localHeaderOffsetField = 0;  // the same local header as outer.bin
    ZipMember& inner = builder.add("inner.txt", innerData);
    inner.localHeaderOffsetField = outerData;  // inside outer.bin's data

    ScratchFolder scratch;
    const std::filesystem::path path = builder.write(scratch / "overlap.zip");
    const std::vector<ArchiveEntry> entries = readZipDirectory(path);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> contents;
    for (const ArchiveEntry& entry : entries) {
        const std::vector<std::uint8_t> bytes = readZipEntry(entry, path, previewSizeLimit);
        contents.emplace_back(bytes.begin(), bytes.end());
    }
    EXPECT_THAT(contents, ::testing::ElementsAre(innerLocal, innerLocal, innerData));
}

// Raw DEFLATE of `size` zero bytes, made a chunk at a time so that the input never exists.
std::string deflatedZeros(std::uint64_t size, int windowBits = -MAX_WBITS)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    std::string out;
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t left = size;
    for (;;) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= take;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// A bomb: 64 MiB of zeros in about 64 KB, declared as 1,000 bytes. The preview's limit is
// enforced on the bytes as they arrive, so the read stops once it is passed.
TEST(Bomb, PreviewLimitHoldsWhileReading)
{
    constexpr std::uint64_t expanded = 64u << 20;
    ZipBuilder builder;
    ZipMember& bomb = builder.add("bomb.bin", {}, 8);
    bomb.payload = deflatedZeros(expanded);
    bomb.uncompressedSizeField = 1000;
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t done = 0; done < expanded; done += zeros.size())
        crc = crc32(crc, zeros.data(), static_cast<uInt>(zeros.size()));
    bomb.crcField = static_cast<std::uint32_t>(crc);
    ScratchFolder scratch;
    const std::filesystem::path path = builder.write(scratch / "bomb.zip");
    const std::vector<ArchiveEntry> entries = readZipDirectory(path);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_LT(entries[0].compressedSize, 1u << 20);

    try {
        readZipEntry(entries[0], path, previewSizeLimit);
        FAIL() << "the bomb was read whole";
    } catch (const ZipEntryError& error) {
        EXPECT_EQ(error.code(), ZipEntryError::Code::tooLarge);
    }

    // The stream itself goes on as long as its sink wants: every byte, in bounded chunks.
    std::uint64_t streamed = 0;
    std::size_t largestChunk = 0;
    streamZipEntry(entries[0], path, [&](std::span<const std::uint8_t> chunk) {
        streamed += chunk.size();
        largestChunk = std::max(largestChunk, chunk.size());
    });
    EXPECT_EQ(streamed, expanded);
    EXPECT_LE(largestChunk, zipChunkSize);
}

// The same through libarchive: a single compressed file has no size in any header, so only
// the bytes that arrive can trip the limit.
TEST(Bomb, LibArchiveLimitHoldsWhileReading)
{
    ScratchFolder scratch;
    const std::filesystem::path path = scratch / "zeros.bin.gz";
    writeFile(path, deflatedZeros(64u << 20, MAX_WBITS + 16));
    ASSERT_TRUE(ArchiveFormat::of(path).isRawStream());
    try {
        readArchiveEntry("zeros.bin", path, previewSizeLimit);
        FAIL() << "the bomb was read whole";
    } catch (const ZipEntryError& error) {
        EXPECT_EQ(error.code(), ZipEntryError::Code::tooLarge);
    }
}

}  // namespace
}  // namespace corvale::test
