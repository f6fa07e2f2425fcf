#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace corvale {

// Whether a 7z archive is known, from its headers alone, to use no encryption at all: no
// coder of its header or of its data is an encryption method. Walking the entries through
// libarchive tells the same, but a walk over a solid archive decodes all of its data, which
// is most of an extraction's time. False whenever the headers say otherwise or are anything
// but plain and whole (a damaged header, one kept in additional streams, a header too large
// to decode here): the walk then decides, as before.
bool sevenZipHoldsNoEncryption(const std::filesystem::path& path);

// The same test on the bytes of a whole archive.
bool sevenZipBytesHoldNoEncryption(std::span<const std::uint8_t> archive);

}  // namespace corvale
