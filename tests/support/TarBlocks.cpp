/*
 * Builds tar pieces as byte strings: a header block filled in at fixed offsets, and zero padding
 * for data.
 */
#include "TarBlocks.h"

#include <cstdio>

namespace corvale::test {

std::string ustarHeader(const std::string& name, std::uint64_t size, char type, const std::string& modified)
{
    std::string block(512, '\0');
    const auto put = [&](std::size_t at, const std::string& text) { block.replace(at, text.size(), text); };
    char number[24];
    put(0, name);
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    std::snprintf(number, sizeof number, "%011llo", static_cast<unsigned long long>(size));
    put(124, number);
    put(136, modified);
    // The checksum counts its own field as eight spaces, so they must be there before summing.
    put(148, "        ");
    block[156] = type;
    put(257, std::string("ustar\0" "00", 8));
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    std::snprintf(number, sizeof number, "%06o", sum);
    put(148, std::string(number) + '\0');
    return block;
}

// The outer modulo keeps whole blocks unchanged: 513 bytes gain 511, 512 gain none.
std::string paddedToBlock(std::string bytes) { return bytes + std::string((512 - bytes.size() % 512) % 512, '\0'); }

}  // namespace corvale::test
