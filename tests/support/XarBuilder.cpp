/*
 * Puts a XAR archive together in memory: a big-endian header, the zlib-compressed XML table of
 * contents, then the members' stored bytes. The table comes first because the header gives its
 * length both compressed and plain. Its offsets are running sums over the member list, so the heap
 * must follow that same order.
 */
#include "tests/support/XarBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace corvale::test {

namespace {

std::string be16(std::uint16_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; }
std::string be32(std::uint32_t value) { return be16(static_cast<std::uint16_t>(value >> 16)) + be16(static_cast<std::uint16_t>(value)); }
std::string be64(std::uint64_t value) { return be32(static_cast<std::uint32_t>(value >> 32)) + be32(static_cast<std::uint32_t>(value)); }

std::string tableOfContents(const std::vector<XarMember>& members)
{
    std::string toc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xar>\n <toc>\n";
    // Counts from the start of the heap, not of the archive: members storing 10 and 5 bytes get
    // offsets 0 and 10.
    std::uint64_t offset = 0;
    int id = 1;
    for (const XarMember& member : members) {
        toc += "  <file id=\"" + std::to_string(id++) + "\">\n   <name>" + member.name + "</name>\n   " + member.type + "\n"
               "   <mode>0644</mode>\n   <data>\n    <length>" + std::to_string(member.stored.size()) + "</length>\n"
               "    <offset>" + std::to_string(offset) + "</offset>\n    <size>" + std::to_string(member.size) + "</size>\n"
               "    <encoding style=\"application/x-gzip\"/>\n   </data>\n  </file>\n";
        offset += member.stored.size();
    }
    return toc + " </toc>\n</xar>\n";
}

}  // namespace

std::string zlibCompressed(std::string_view data)
{
    // Room for the worst case; compress2 then overwrites `length` with the bytes really used, and
    // the string is cut to that.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(length);
    return out;
}

std::string xarArchive(const std::vector<XarMember>& members)
{
    const std::string toc = tableOfContents(members);
    const std::string compressedToc = zlibCompressed(toc);
    constexpr std::uint16_t headerSize = 28;
    constexpr std::uint16_t version = 1;
    constexpr std::uint32_t noChecksum = 0;
    // The fields must add up to headerSize: 4 + 2 + 2 + 8 + 8 + 4 = 28.
    std::string archive = "xar!" + be16(headerSize) + be16(version) + be64(compressedToc.size()) + be64(toc.size()) + be32(noChecksum);
    archive += compressedToc;
    for (const XarMember& member : members)
        archive += member.stored;
    return archive;
}

}  // namespace corvale::test
