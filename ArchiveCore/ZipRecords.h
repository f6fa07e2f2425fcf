#pragma once

#include "ArchiveCore/LittleEndian.h"

#include <cstddef>
#include <cstdint>

namespace corvale {

// The signatures that open each record of a ZIP file, as le32() reads them, and the fixed
// sizes of the headers: what the format test, the directory reader and the entry reader all
// look for.
inline constexpr std::uint32_t zipLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t zipCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t zipEndSignature = 0x06054b50;
inline constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t zip64RecordSignature = 0x06064b50;

inline constexpr std::size_t zipLocalHeaderSize = 30;
inline constexpr std::size_t zipCentralHeaderSize = 46;

}  // namespace corvale
