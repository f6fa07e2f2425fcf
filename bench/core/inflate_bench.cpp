// Throughput of streamZipEntry on a 200 MB deflated member against zlib's own raw inflate of
// the same bytes from memory, without and with the CRC-32 the reader checks:
// inflate_bench [WORK_DIR]. Medians of runs taking turns.
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The low byte goes first, as ZIP wants, and the casts drop what lies above 16 bits: 0x1234 is
// appended as 34 12.
void put16(std::string& out, unsigned v) { out.append({static_cast<char>(v), static_cast<char>(v >> 8)}); }
// Built from two put16 calls, low half first, so the signature 0x04034b50 lands in the file as 50
// 4B 03 04, which begins with the letters PK. Bits above 32 are lost, so sizes must stay under 4
// GiB.
void put32(std::string& out, unsigned long v)
{
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

std::string textLikeData(std::size_t size)
{
    static const char* words[] = {"archive ", "member ", "folder ", "the ", "of ", "compressed ", "data ", "stream\n", "entry ", "2025 "};
    // The fixed seed gives the same words, and so the same bytes to compress, on every run.
    std::mt19937 random(7);
    std::string data;
    data.reserve(size);
    while (data.size() < size)
        data += words[random() % 10];
    data.resize(size);
    return data;
}

std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits leave out zlib's header and trailer, since a ZIP member holds the bare
    // deflate stream; inflateInit2 in main must use the same value.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so a single deflate call with Z_FINISH can complete the
    // stream; the resize below cuts the buffer to the bytes really written.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Puts together a ZIP with one member: local header, data, central directory, end record. CRC and
// sizes are known up front, so they stand in the local header and no data descriptor follows the
// data.
void writeZip(const std::filesystem::path& path, const std::string& data, const std::string& compressed)
{
    const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const std::string name = "big.txt";
    std::string local, central, end;
    put32(local, 0x04034b50); put16(local, 20); put16(local, 0); put16(local, 8); put16(local, 0); put16(local, 0x5A21);
    put32(local, crc); put32(local, compressed.size()); put32(local, data.size()); put16(local, name.size()); put16(local, 0);
    local += name;
    put32(central, 0x02014b50); put16(central, 20); put16(central, 20); put16(central, 0); put16(central, 8); put16(central, 0);
    put16(central, 0x5A21); put32(central, crc); put32(central, compressed.size()); put32(central, data.size());
    put16(central, name.size()); put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0); put32(central, 0);
    put32(central, 0);
    central += name;
    put32(end, 0x06054b50); put16(end, 0); put16(end, 0); put16(end, 1); put16(end, 1); put32(end, central.size());
    // The central directory begins right after the local header and the data. With the 30 fixed
    // bytes and the 7 of the name, that is 37 plus the compressed size.
    put32(end, local.size() + compressed.size()); put16(end, 0);
    std::ofstream out(path, std::ios::binary);
    out << local << compressed << central << end;
}

double secondsOf(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's samples keep their run order. Nine values give index 4, the middle
// one; the list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path work = argc > 1 ? argv[1] : "/tmp/corvale-bench";
    std::filesystem::create_directories(work);
    const std::string data = textLikeData(200'000'000);
    const std::string compressed = rawDeflate(data);
    const auto zip = work / "inflate.zip";
    writeZip(zip, data, compressed);

    std::vector<unsigned char> output(262144);
    uLong checksum = 0;
    const auto zlibInflate = [&](bool withChecksum) {
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream.avail_in = static_cast<uInt>(compressed.size());
        int status = Z_OK;
        // inflate returns Z_OK while more is to come; Z_STREAM_END or an error ends the loop. Each
        // round overwrites the same 256 KB buffer, so memory use stays flat.
        while (status == Z_OK) {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (withChecksum)
                checksum = crc32_z(checksum, output.data(), output.size() - stream.avail_out);
        }
        inflateEnd(&stream);
    };
    const auto entries = corvale::readZipDirectory(zip);
    std::uint64_t delivered = 0;
    const auto memberRead = [&] {
        // Starts from zero each run, so that the check at the end compares one run's bytes, the
        // last one's, with the member's length.
        delivered = 0;
        corvale::streamZipEntry(entries.at(0), zip, [&](std::span<const std::uint8_t> chunk) { delivered += chunk.size(); });
    };
    // The two take turns, so that a change in the machine's speed falls on both; each pair
    // gives a ratio, and the median of those is reported.
    constexpr int runs = 9;
    // The reader checks every member's CRC-32, which raw inflate does not: the second yardstick
    // does the same work with zlib alone.
    std::vector<double> zlibTimes, checkedTimes, streamTimes, ratios, checkedRatios;
    for (int run = 0; run < runs; ++run) {
        zlibTimes.push_back(secondsOf([&] { zlibInflate(false); }));
        checkedTimes.push_back(secondsOf([&] { zlibInflate(true); }));
        streamTimes.push_back(secondsOf(memberRead));
        ratios.push_back(streamTimes.back() / zlibTimes.back());
        checkedRatios.push_back(streamTimes.back() / checkedTimes.back());
    }
    const double zlibSeconds = median(zlibTimes);
    const double checkedSeconds = median(checkedTimes);
    const double streamSeconds = median(streamTimes);
    std::printf("member: %zu bytes, %zu compressed\n", data.size(), compressed.size());
    std::printf("zlib raw inflate (memory)  %.3f s  %.0f MB/s\n", zlibSeconds, data.size() / zlibSeconds / 1e6);
    std::printf("zlib inflate + crc32       %.3f s  %.0f MB/s\n", checkedSeconds, data.size() / checkedSeconds / 1e6);
    // A ratio of 1.08 prints as +8.0 %, and a negative figure means streamZipEntry was the faster
    // one.
    std::printf("streamZipEntry (file)      %.3f s  %.0f MB/s  (%+.1f %% against raw inflate, %+.1f %% against inflate + crc32, medians of %d paired runs)%s\n",
                streamSeconds, data.size() / streamSeconds / 1e6, (median(ratios) - 1) * 100, (median(checkedRatios) - 1) * 100, runs,
                delivered == data.size() ? "" : "  WRONG LENGTH");
    // The exit status depends on the byte count, not on the speed.
    return delivered == data.size() ? 0 : 1;
}
