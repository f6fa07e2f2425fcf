#pragma once

#include <cstdint>
#include <string>

namespace corvale::test {

// Tar made by hand, for shapes that libarchive's writer refuses to make: one ustar header
// block with a valid checksum (mode 0644, owner 0; `modified` is the octal time field).
std::string ustarHeader(const std::string& name, std::uint64_t size, char type, const std::string& modified = "00000000000");

// The bytes followed by zeros up to the next 512-byte block.
std::string paddedToBlock(std::string bytes);

}  // namespace corvale::test
