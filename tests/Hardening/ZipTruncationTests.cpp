// A small ZIP archive cut at every possible point. Each cut must end exactly as the readers'
// rules say: an error of the directory reader, a shorter listing, an error of the member
// reader, or the member's bytes in full; never anything in between.

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

namespace corvale::test {
namespace {

std::string pattern(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    text.resize(size);
    return text;
}

struct Sample {
    ZipBuilder builder;
    std::string bytes;
    std::vector<std::string> contents;
    std::vector<std::uint64_t> headerEnds;  // where each directory header ends, from the directory's start
    std::vector<std::uint64_t> dataEnds;    // where each member's data ends in the file

    Sample()
    {
        builder.add("a.txt", pattern(100));
        builder.add("dir/b.bin", pattern(5000), 8);
        ZipMember& c = builder.add("c.txt", pattern(300));
        c.centralExtra = extendedTimestampExtra(1700000000);
        c.comment = "a comment";
        bytes = builder.build();
        std::uint64_t at = 0;
        for (const ZipMember& member : builder.members) {
            contents.push_back(member.data);
            at += 46 + member.name.size() + member.centralExtra.size() + member.comment.size();
            headerEnds.push_back(at);
        }
        for (std::size_t i = 0; i < builder.members.size(); ++i) {
            const std::uint64_t next = i + 1 < builder.members.size() ? builder.localHeaderOffsets[i + 1] : builder.directoryOffset;
            dataEnds.push_back(next);
        }
    }
};

// The end record of the sample with another directory size.
std::string endRecord(const Sample& sample, std::uint32_t directorySize)
{
    const auto count = static_cast<std::uint16_t>(sample.builder.members.size());
    return le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) + le32(directorySize) +
           le32(static_cast<std::uint32_t>(sample.builder.directoryOffset)) + le16(0);
}

using Listing = std::variant<ZipError::Code, std::size_t>;

Listing listingOf(const std::filesystem::path& path)
{
    try {
        return readZipDirectory(path).size();
    } catch (const ZipError& error) {
        return error.code();
    }
}

// Without its end record no cut of the file is a ZIP file any more.
TEST(ZipTruncation, EveryPrefixIsNotAZip)
{
    const Sample sample;
    ScratchFolder scratch;
    const std::filesystem::path path = scratch / "cut.zip";
    for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
        writeFile(path, sample.bytes.substr(0, length));
        ASSERT_EQ(listingOf(path), Listing(ZipError::Code::notAZip)) << "cut at " << length;
    }
    writeFile(path, sample.bytes);
    EXPECT_EQ(listingOf(path), Listing(std::size_t{3}));
}

// The directory cut at every byte, with an end record that admits the cut: a header cut in
// its fixed part ends the listing there (an error when it is the first), one cut in its
// name, extra fields or comment fails the whole listing.
TEST(ZipTruncation, EveryCutOfTheDirectory)
{
    const Sample sample;
    ScratchFolder scratch;
    const std::filesystem::path path = scratch / "cut.zip";
    const std::string head = sample.bytes.substr(0, sample.builder.directoryOffset);
    const std::string directory = sample.bytes.substr(sample.builder.directoryOffset, sample.builder.directorySize);
    for (std::uint64_t cut = 0; cut <= directory.size(); ++cut) {
        writeFile(path, head + directory.substr(0, cut) + endRecord(sample, static_cast<std::uint32_t>(cut)));
        std::size_t complete = 0;
        while (complete < sample.headerEnds.size() && sample.headerEnds[complete] <= cut)
            ++complete;
        const std::uint64_t start = complete == 0 ? 0 : sample.headerEnds[complete - 1];
        Listing expected = complete;
        if (complete < sample.headerEnds.size() && cut - start >= 46)
            expected = ZipError::Code::truncated;
        else if (complete == 0)
            expected = ZipError::Code::truncated;
        ASSERT_EQ(listingOf(path), expected) << "directory cut at " << cut;
    }
}

// The listing of the whole file, the data read from a copy cut at every byte: a member whose
// local header or data is cut is damaged, one that is whole comes back exactly, both ways.
TEST(ZipTruncation, EveryCutOfTheMemberData)
{
    const Sample sample;
    ScratchFolder scratch;
    writeFile(scratch / "whole.zip", sample.bytes);
    const std::vector<ArchiveEntry> entries = readZipDirectory(scratch / "whole.zip");
    ASSERT_EQ(entries.size(), 3u);
    const std::filesystem::path path = scratch / "cut.zip";
    for (std::uint64_t length = 0; length <= sample.builder.directoryOffset; ++length) {
        writeFile(path, sample.bytes.substr(0, length));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE("member " + std::to_string(i) + ", file cut at " + std::to_string(length));
            const bool whole = length >= sample.dataEnds[i];
            std::string streamed;
            bool damaged = false;
            try {
                streamZipEntry(entries[i], path, [&](std::span<const std::uint8_t> chunk) { streamed.append(chunk.begin(), chunk.end()); });
            } catch (const ZipEntryError& error) {
                ASSERT_EQ(error.code(), ZipEntryError::Code::damaged);
                damaged = true;
            }
            ASSERT_EQ(damaged, !whole);
            if (whole)
                ASSERT_EQ(streamed, sample.contents[i]);
            else
                ASSERT_TRUE(sample.contents[i].starts_with(streamed)) << "bytes delivered before the damage must be the member's own";

            try {
                const std::vector<std::uint8_t> bytes = readZipEntry(entries[i], path, previewSizeLimit);
                ASSERT_TRUE(whole);
                ASSERT_EQ(std::string(bytes.begin(), bytes.end()), sample.contents[i]);
            } catch (const ZipEntryError& error) {
                ASSERT_FALSE(whole);
                ASSERT_EQ(error.code(), ZipEntryError::Code::damaged);
            }
        }
    }
}

}  // namespace
}  // namespace corvale::test
