/*
 * Turns a list of member descriptions into the bytes of a ZIP file, sound or deliberately damaged.
 * One pass over the members writes the local headers with their data and collects the central
 * directory in a second string, because directory entries need offsets known only once the local
 * headers are placed. The directory and the end records follow. Optional fields replace single
 * values as they are written, while the true offsets and sizes stay readable on the builder after
 * build().
 */
#include "tests/support/ZipBuilder.h"

#include "tests/support/ScratchFolder.h"

#include <zlib.h>

#include <stdexcept>

namespace corvale::test {

std::string le16(std::uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string le32(std::uint32_t value) { return le16(static_cast<std::uint16_t>(value)) + le16(static_cast<std::uint16_t>(value >> 16)); }
std::string le64(std::uint64_t value) { return le32(static_cast<std::uint32_t>(value)) + le32(static_cast<std::uint32_t>(value >> 32)); }

// Seven bits of years since 1980, four of month, five of day: 2025-01-01 gives 45 << 9 | 1 << 5 |
// 1 = 0x5A21. Years outside 1980 to 2107 do not fit.
std::uint16_t dosDateWord(int year, int month, int day) { return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day); }
// Seconds are kept in steps of two, so 45 is stored as 22 and reads back as 44.
std::uint16_t dosTimeWord(int hour, int minute, int second) { return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2)); }

std::string deflateRaw(std::string_view data, int level)
{
    z_stream stream {};
    // Negative window bits make zlib leave out its own header and checksum.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked only after deflateEnd, so that zlib's state is freed before a throw as well.
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

std::string extraBlock(std::uint16_t id, std::string_view data) { return le16(id) + le16(static_cast<std::uint16_t>(data.size())) + std::string(data); }

// The values go in as listed, eight bytes each: two of them make 16 data bytes, 20 with the block
// header.
std::string zip64Extra(const std::vector<std::uint64_t>& values)
{
    std::string data;
    for (const std::uint64_t value : values)
        data += le64(value);
    return extraBlock(0x0001, data);
}

std::string unicodePathExtra(std::string_view utf8Name, std::uint8_t version)
{
    return extraBlock(0x7075, std::string(1, static_cast<char>(version)) + le32(0) + std::string(utf8Name));
}

std::string extendedTimestampExtra(std::uint32_t modified, std::uint8_t flags)
{
    return extraBlock(0x5455, std::string(1, static_cast<char>(flags)) + le32(modified));
}

// The reference points into the members vector, so a later add may invalidate it. Finish setting
// up one member before adding the next.
ZipMember& ZipBuilder::add(std::string name, std::string data, std::uint16_t method)
{
    ZipMember& member = members.emplace_back();
    member.name = std::move(name);
    member.data = std::move(data);
    member.method = method;
    member.unixMode(0100644);
    return member;
}

// Replaces the regular-file mode that add() has just set; the name is taken as given, with no
// slash appended.
ZipMember& ZipBuilder::addDirectory(std::string name) { return add(std::move(name)).unixMode(040755); }

std::string ZipBuilder::build() const
{
    std::string out = prefix;
    std::string directory;
    // build() may run more than once; without this the offsets of an earlier run would stay in
    // front.
    localHeaderOffsets.clear();

    for (const ZipMember& member : members) {
        // A payload wins over the method, which is still the one written in the headers.
        const std::string stored = member.payload ? *member.payload : member.method == 8 ? deflateRaw(member.data) : member.data;
        // Computed over the content before compression, not over the stored bytes.
        const auto crc = member.crcField.value_or(
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), static_cast<uInt>(member.data.size()))));
        const auto compressed = static_cast<std::uint32_t>(stored.size());
        const auto uncompressed = static_cast<std::uint32_t>(member.data.size());
        // Counted from the start of the file, prefix included: after a 100-byte prefix the first
        // header is at 100.
        const std::uint64_t offset = out.size();
        localHeaderOffsets.push_back(offset);

        const std::string& localName = member.localName ? *member.localName : member.name;
        // The sizes here are the real ones; forged sizes go into the directory header alone, so
        // the two headers can be made to disagree.
        out += le32(0x04034b50) + le16(20) + le16(member.flags) + le16(member.method) + le16(member.dosTime) + le16(member.dosDate) + le32(crc) + le32(compressed) +
            le32(uncompressed) + le16(static_cast<std::uint16_t>(localName.size())) + le16(static_cast<std::uint16_t>(member.localExtra.size())) + localName + member.localExtra + stored;

        directory += le32(0x02014b50) + std::string(1, '\x1E') + std::string(1, static_cast<char>(member.hostSystem)) + le16(20) + le16(member.flags) + le16(member.method) +
            le16(member.dosTime) + le16(member.dosDate) + le32(crc) + le32(member.compressedSizeField.value_or(compressed)) +
            le32(member.uncompressedSizeField.value_or(uncompressed)) + le16(static_cast<std::uint16_t>(member.name.size())) +
            le16(static_cast<std::uint16_t>(member.centralExtra.size())) + le16(static_cast<std::uint16_t>(member.comment.size())) + le16(0) + le16(0) +
            le32(member.externalAttributes) + le32(member.localHeaderOffsetField.value_or(static_cast<std::uint32_t>(offset))) + member.name + member.centralExtra +
            member.comment;
    }
    // Has to come before the size is taken, as the garbage counts as part of the directory.
    directory += directoryGarbage;
    directoryOffset = out.size();
    directorySize = directory.size();
    out += directory;

    if (zip64) {
        // Taken before the record is appended, because the locator has to point at its first byte.
        const std::uint64_t recordOffset = out.size();
        // 44 is the record's length after this size field: 2 + 2 + 4 + 4 + 4 * 8. Of the two
        // counts, zip64Count replaces the second only.
        out += le32(zip64BadSignature ? 0x06064b51 : 0x06064b50) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) + le64(members.size()) +
            le64(zip64Count.value_or(members.size())) + le64(zip64Size.value_or(directorySize)) + le64(zip64Offset.value_or(directoryOffset));
        out += le32(0x07064b50) + le32(0) + le64(locatorOffset.value_or(recordOffset)) + le32(1);
    }

    // These are the defaults; endCount, endSize and endOffset still win over them, with or without
    // zip64. A plain count keeps its low 16 bits, so 65537 members would give 1.
    const auto count16 = static_cast<std::uint16_t>(zip64 ? 0xFFFF : members.size());
    const auto size32 = static_cast<std::uint32_t>(zip64 ? 0xFFFFFFFF : directorySize);
    const auto offset32 = static_cast<std::uint32_t>(zip64 ? 0xFFFFFFFF : directoryOffset);
    out += le32(0x06054b50) + le16(0) + le16(0) + le16(endCount.value_or(count16)) + le16(endCount.value_or(count16)) + le32(endSize.value_or(size32)) +
        le32(endOffset.value_or(offset32)) + le16(static_cast<std::uint16_t>(archiveComment.size())) + archiveComment + trailingGarbage;
    return out;
}

std::filesystem::path ZipBuilder::write(const std::filesystem::path& path) const
{
    writeFile(path, build());
    return path;
}

}  // namespace corvale::test
