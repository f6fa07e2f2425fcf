#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::test {

// Raw DEFLATE (no zlib or gzip wrapper), as ZIP method 8 stores it.
std::string deflateRaw(std::string_view data, int level = 6);

// Extra-field blocks, each with its 4-byte block header.
std::string extraBlock(std::uint16_t id, std::string_view data);
std::string zip64Extra(const std::vector<std::uint64_t>& values);
std::string unicodePathExtra(std::string_view utf8Name, std::uint8_t version = 1);
std::string extendedTimestampExtra(std::uint32_t modified, std::uint8_t flags = 1);

// Little-endian integers, for tests that splice structures by hand.
std::string le16(std::uint16_t value);
std::string le32(std::uint32_t value);
std::string le64(std::uint64_t value);

// MS-DOS date and time words.
std::uint16_t dosDateWord(int year, int month, int day);
std::uint16_t dosTimeWord(int hour, int minute, int second);

// One member. Everything is written as given, so that tests can state both sound archives
// and each way of damaging one.
struct ZipMember {
    std::string name;               // raw name bytes, used in both headers
    std::string data;               // the member's content before compression
    std::uint16_t method = 0;       // 0 and 8 are encoded; any other value stores `data` as is
    std::uint16_t flags = 0;
    std::uint8_t hostSystem = 3;    // "version made by", high byte: 0 MS-DOS, 3 Unix
    std::uint32_t externalAttributes = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0x5A21;  // 2025-01-01
    std::string centralExtra;       // extra blocks of the directory header
    std::string localExtra;         // extra blocks of the local header
    std::string comment;
    std::optional<std::string> localName;  // a different name in the local header
    std::optional<std::string> payload;    // bytes stored as the member's data instead of encoding `data`

    // Forged directory fields; unset means the true value. The CRC-32 goes into both
    // headers (a `payload` that is not `data` encoded needs it to stay sound).
    std::optional<std::uint32_t> crcField;
    std::optional<std::uint32_t> compressedSizeField;
    std::optional<std::uint32_t> uncompressedSizeField;
    std::optional<std::uint32_t> localHeaderOffsetField;

    ZipMember& unixMode(std::uint32_t mode)
    {
        hostSystem = 3;
        externalAttributes = mode << 16;
        return *this;
    }
};

// Writes a single-volume ZIP file: local headers with data, the central directory, optional
// ZIP64 end record and locator, the end record, the archive comment.
class ZipBuilder {
public:
    ZipMember& add(std::string name, std::string data = {}, std::uint16_t method = 0);
    ZipMember& addDirectory(std::string name);  // name should end in "/"

    // Bytes before the first member, as a self-extracting stub would put there.
    std::string prefix;
    // Bytes between the last directory header and the end records, counted in the size.
    std::string directoryGarbage;
    std::string archiveComment;
    // Bytes after the archive comment (not counted by its length field).
    std::string trailingGarbage;

    // Writes the ZIP64 end record and its locator, and marks the end record's count, size
    // and offset as 0xFFFF / 0xFFFFFFFF.
    bool zip64 = false;

    // Forged end-record fields; unset means the true value (or the ZIP64 marker).
    std::optional<std::uint16_t> endCount;
    std::optional<std::uint32_t> endSize;
    std::optional<std::uint32_t> endOffset;
    // Forged ZIP64 fields.
    std::optional<std::uint64_t> zip64Count;
    std::optional<std::uint64_t> zip64Size;
    std::optional<std::uint64_t> zip64Offset;
    std::optional<std::uint64_t> locatorOffset;
    bool zip64BadSignature = false;

    std::vector<ZipMember> members;

    std::string build() const;
    std::filesystem::path write(const std::filesystem::path& path) const;

    // Known after build(): where each member's local header and the directory start.
    mutable std::vector<std::uint64_t> localHeaderOffsets;
    mutable std::uint64_t directoryOffset = 0;
    mutable std::uint64_t directorySize = 0;
};

}  // namespace corvale::test
