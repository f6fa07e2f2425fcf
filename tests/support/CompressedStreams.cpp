/*
 * Makes compressed test data in memory with zlib, liblzma and libzstd. The text is split at the
 * given cuts, each piece is compressed on its own, and the results are joined, which these formats
 * allow and a decoder reads as one text. Each encoder gets its whole input and an output buffer
 * sized in advance, then shrinks the buffer to what was written. A library failure becomes a
 * std::runtime_error.
 */
#include "tests/support/CompressedStreams.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace corvale::test {

namespace {

// "abcdef" with cuts 2 and 4 gives "ab", "cd" and "ef"; no cuts give the whole text as one piece.
// A cut at 0 or at the end yields an empty piece, and so an empty member. Cuts must ascend,
// because `cut - start` is unsigned, and one past the end makes substr throw.
std::vector<std::string> pieces(const std::string& plain, const std::vector<std::size_t>& cuts)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        out.push_back(plain.substr(start, cut - start));
        start = cut;
    }
    out.push_back(plain.substr(start));
    return out;
}

std::string gzipMember(const std::string& plain, const GzipHeader& header)
{
    z_stream stream {};
    // Window bits of 15 are the largest window; adding 16 makes zlib write a gzip header and
    // trailer instead of its own.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    gz_header fields {};
    fields.time = header.time;
    fields.os = 3;
    // zlib keeps pointers to `fields` and to this name and reads them when deflate writes the
    // header, so both must live until then.
    std::string name = header.name;
    if (!name.empty())
        fields.name = reinterpret_cast<Bytef*>(name.data());
    deflateSetHeader(&stream, &fields);
    std::string out(deflateBound(&stream, plain.size()) + 64 + name.size(), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    // zlib counts input in 32 bits, so a single piece must stay below 4 GiB.
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Tested after deflateEnd, so that the encoder's memory is released on failure too.
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

std::string xzStream(const std::string& plain, std::uint64_t blockSize)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret started;
    // The multithreaded encoder starts a new block after every `blockSize` input bytes: 1000000
    // bytes with 300000 give four blocks.
    if (blockSize == 0) {
        started = lzma_easy_encoder(&stream, 6, LZMA_CHECK_CRC64);
    } else {
        lzma_mt options {};
        options.threads = 2;
        options.block_size = blockSize;
        options.preset = 6;
        options.check = LZMA_CHECK_CRC64;
        started = lzma_stream_encoder_mt(&stream, &options);
    }
    if (started != LZMA_OK)
        throw std::runtime_error("lzma encoder");
    std::string out(plain.size() + plain.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(plain.data());
    stream.avail_in = plain.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    lzma_ret result;
    // lzma_code may return LZMA_OK before everything is written, so it is called until the stream
    // ends. If the buffer fills first, the result is still LZMA_OK and the check below throws.
    do
        result = lzma_code(&stream, LZMA_FINISH);
    while (result == LZMA_OK && stream.avail_out > 0);
    out.resize(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("lzma_code");
    return out;
}

std::string zstdFrame(const std::string& plain)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    std::string out(ZSTD_compressBound(plain.size()), '\0');
    const std::size_t size = ZSTD_compress2(context, out.data(), out.size(), plain.data(), plain.size());
    ZSTD_freeCCtx(context);
    // The return value is either a size or an error code, so it has to be tested before it is used
    // as a length.
    if (ZSTD_isError(size))
        throw std::runtime_error("ZSTD_compress2");
    out.resize(size);
    return out;
}

}  // namespace

std::string gzipMembers(const std::string& plain, const std::vector<std::size_t>& cuts, const std::vector<GzipHeader>& headers)
{
    std::string out;
    const std::vector<std::string> parts = pieces(plain, cuts);
    // Members beyond the end of `headers` get a default header, without time or name.
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += gzipMember(parts[i], i < headers.size() ? headers[i] : GzipHeader {});
    return out;
}

std::string xzStreams(const std::string& plain, const std::vector<std::size_t>& cuts, std::uint64_t blockSize)
{
    std::string out;
    for (const std::string& part : pieces(plain, cuts))
        out += xzStream(part, blockSize);
    return out;
}

std::string zstdFrames(const std::string& plain, const std::vector<std::size_t>& cuts)
{
    std::string out;
    for (const std::string& part : pieces(plain, cuts))
        out += zstdFrame(part);
    return out;
}

std::string textLikeBytes(std::size_t count, std::uint32_t seed)
{
    static const char* const words[] = {"archive ", "member ", "stream ", "block ", "header ", "the ", "of ", "a ", "decoder ",
                                        "trailer\n", "check ", "zlib ", "tar ", "data ", "folder\n", "name "};
    std::string out;
    out.reserve(count + 16);
    // The generator is a xorshift, which would stay at zero forever if it started there, so the
    // lowest bit is set. Seeds 6 and 7 therefore give the same bytes.
    std::uint32_t state = seed | 1;
    while (out.size() < count) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out += words[state % 16];
        if (state % 7 == 0)
            out += std::to_string(state % 100000);
    }
    // The last round can overshoot by up to 12 bytes, a word of 8 and 5 digits added to a text one
    // byte short, so the text is cut to the exact length.
    out.resize(count);
    return out;
}

}  // namespace corvale::test
