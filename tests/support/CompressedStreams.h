#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test {

// Compressed bytes made by the formats' own libraries, shaped as other programs shape them:
// several gzip members, xz blocks that record their sizes (as `xz -T` writes them) or
// several xz streams, several Zstandard frames. Each piece of `plain` between two cuts
// becomes one member, stream or frame; cuts are offsets into `plain`, in order.
struct GzipHeader {
    std::uint32_t time = 0;  // gzip's "none"
    std::string name;        // none when empty
};
std::string gzipMembers(const std::string& plain, const std::vector<std::size_t>& cuts = {},
                        const std::vector<GzipHeader>& headers = {});
// blockSize 0 writes one block per stream, as a single-threaded `xz` does.
std::string xzStreams(const std::string& plain, const std::vector<std::size_t>& cuts = {}, std::uint64_t blockSize = 0);
std::string zstdFrames(const std::string& plain, const std::vector<std::size_t>& cuts = {});

// Bytes that deflate about as well as text does, and never repeat.
std::string textLikeBytes(std::size_t count, std::uint32_t seed);

}  // namespace corvale::test
