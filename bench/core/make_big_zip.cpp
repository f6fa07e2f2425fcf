// Writes a large ZIP of stored one-byte files for the listing benchmarks:
//   make_big_zip OUT.zip FOLDERS SUBFOLDERS FILES [padded|plain]
// gives FOLDERS × SUBFOLDERS × FILES members (SUBFOLDERS 0 puts the files straight into each
// folder; FOLDERS 0 puts FILES files in the root). "padded" (the default) names them
// dNNNN/sNN/fNNN.txt, in byte order; "plain" names them folder0/sub0/file0.txt … with
// numbers unpadded, the way a script or a camera names files, so that file10.txt arrives
// before file2.txt and a reader meets names out of byte order. ZIP64 records are added when
// the member count passes 65,535.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, std::uint16_t v) { out.append({static_cast<char>(v), static_cast<char>(v >> 8)}); }
void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
void put64(std::string& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Pads with zeros on the left and never cuts: number(7, 3) is "007" and number(1234, 3) stays
// "1234". Byte order therefore holds only while the numbers fit the width. The size test also
// keeps the unsigned subtraction from wrapping.
std::string number(unsigned value, int width)
{
    std::string digits = std::to_string(value);
    return std::string(digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0, '0') + digits;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string style = argc == 6 ? argv[5] : "padded";
    if ((argc != 5 && argc != 6) || (style != "padded" && style != "plain")) {
        std::fprintf(stderr, "usage: make_big_zip OUT.zip FOLDERS SUBFOLDERS FILES [padded|plain]\n");
        return 2;
    }
    const bool plain = style == "plain";
    const unsigned folders = std::atoi(argv[2]), subfolders = std::atoi(argv[3]), files = std::atoi(argv[4]);
    std::vector<std::string> names;
    // A zero still needs one pass of its loop, while the test on folders or subfolders leaves that
    // part out of the name: 2 0 3 gives 2 × 1 × 3 = 6 members, d0000/f000.txt to d0001/f002.txt.
    const unsigned outer = folders == 0 ? 1 : folders, inner = subfolders == 0 ? 1 : subfolders;
    for (unsigned d = 0; d < outer; ++d)
        for (unsigned s = 0; s < inner; ++s)
            for (unsigned f = 0; f < files; ++f) {
                std::string name;
                if (plain) {
                    if (folders)
                        name += "folder" + std::to_string(d) + "/";
                    if (subfolders)
                        name += "sub" + std::to_string(s) + "/";
                    names.push_back(name + "file" + std::to_string(f) + ".txt");
                    continue;
                }
                if (folders)
                    name += "d" + number(d, 4) + "/";
                if (subfolders)
                    name += "s" + number(s, 2) + "/";
                // Without folders the number gets six digits, so up to a million files in one
                // place stay in byte order.
                names.push_back(name + "f" + number(f, folders ? 3 : 6) + ".txt");
            }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const char content = 'x';
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&content), 1));
    // DOS packing: hours from bit 11; years since 1980 from bit 9, month from bit 5, then the day.
    // 45 << 9 | 1 << 5 | 1 gives 0x5A21, 1 January 2025.
    const std::uint16_t dosTime = (12 << 11), dosDate = ((2025 - 1980) << 9) | (1 << 5) | 1;
    std::string central, chunk;
    // Where the next local header starts. With the name d0000/s00/f000.txt a member takes 30 + 18
    // + 1 = 49 bytes, so the offsets run 0, 49, 98. After the loop it is the start of the central
    // directory.
    std::uint64_t offset = 0;
    for (const std::string& name : names) {
        chunk.clear();
        put32(chunk, 0x04034b50);
        put16(chunk, 10);
        put16(chunk, 0);
        // Method 0 is stored, which is why both sizes below are 1.
        put16(chunk, 0);
        put16(chunk, dosTime);
        put16(chunk, dosDate);
        put32(chunk, crc);
        put32(chunk, 1);
        put32(chunk, 1);
        put16(chunk, static_cast<std::uint16_t>(name.size()));
        put16(chunk, 0);
        chunk += name;
        chunk += content;
        std::fwrite(chunk.data(), 1, chunk.size(), out);

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 20);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, 1);
        put32(central, 1);
        put16(central, static_cast<std::uint16_t>(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The upper 16 bits carry the Unix mode, a regular file with rw-r--r--; the 3 in the
        // version field above tells readers to take it that way.
        put32(central, 0100644u << 16);
        put32(central, static_cast<std::uint32_t>(offset));
        central += name;
        offset += chunk.size();
    }
    std::fwrite(central.data(), 1, central.size(), out);

    std::string tail;
    const std::uint64_t count = names.size();
    const bool zip64 = count > 0xFFFF || offset > 0xFFFFFFFFu;
    if (zip64) {
        const std::uint64_t recordOffset = offset + central.size();
        put32(tail, 0x06064b50);
        // The size leaves out the signature and this field itself: 56 - 12 = 44.
        put64(tail, 44);
        put16(tail, 45);
        put16(tail, 45);
        put32(tail, 0);
        put32(tail, 0);
        put64(tail, count);
        put64(tail, count);
        put64(tail, central.size());
        put64(tail, offset);
        // The locator stands just before the end record, where a reader coming from the end of the
        // file looks for it, and gives the offset of the record above.
        put32(tail, 0x07064b50);
        put32(tail, 0);
        put64(tail, recordOffset);
        put32(tail, 1);
    }
    put32(tail, 0x06054b50);
    put16(tail, 0);
    put16(tail, 0);
    // All ones in these fields send the reader to the ZIP64 record for the real values.
    put16(tail, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    put16(tail, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    put32(tail, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(central.size()));
    put32(tail, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset));
    put16(tail, 0);
    std::fwrite(tail.data(), 1, tail.size(), out);
    // fclose writes out what is still buffered, so a failure at that point gives exit status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
