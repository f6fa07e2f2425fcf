#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvale {

// A point in time as whole seconds since 1970-01-01 UTC. Archive formats carry no finer
// resolution that we show, and a plain integer keeps a million entries small.
class ArchiveTime {
public:
    constexpr ArchiveTime() = default;
    constexpr explicit ArchiveTime(std::int64_t secondsSinceEpoch) : seconds_(secondsSinceEpoch) {}
    constexpr std::int64_t secondsSinceEpoch() const { return seconds_; }
    friend constexpr bool operator==(ArchiveTime, ArchiveTime) = default;
    friend constexpr auto operator<=>(ArchiveTime, ArchiveTime) = default;

private:
    std::int64_t seconds_ = 0;
};

// An optional ArchiveTime in eight bytes: std::optional would double the field, and the
// entry list of a large archive is the biggest thing we hold in memory.
class OptionalArchiveTime {
public:
    constexpr OptionalArchiveTime() = default;
    constexpr OptionalArchiveTime(std::nullopt_t) {}
    constexpr OptionalArchiveTime(ArchiveTime time) : seconds_(time.secondsSinceEpoch()) {}
    constexpr bool has_value() const { return seconds_ != absent; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr ArchiveTime value() const { return ArchiveTime(seconds_); }
    constexpr ArchiveTime operator*() const { return value(); }
    friend constexpr bool operator==(OptionalArchiveTime, OptionalArchiveTime) = default;

private:
    static constexpr std::int64_t absent = INT64_MIN;
    std::int64_t seconds_ = absent;
};

// One archive member as a reader lists it, in the order the archive stores it.
struct ArchiveEntry {
    std::string path;            // as stored (decoded to UTF-8); cleaned only when the tree is built
    bool isDirectory = false;
    bool isSymlink = false;
    bool isEncrypted = false;
    std::uint16_t method = 0;    // ZIP compression method (0 stored, 8 deflate)
    std::uint16_t permissions = 0;  // ZIP: mode bits (07777) a Unix writer recorded; 0 when none
    std::uint32_t crc32 = 0;     // ZIP: CRC-32 of the member's data, from the directory
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    OptionalArchiveTime modified;
    std::uint64_t localHeaderOffset = 0;  // ZIP: offset of the member's local header
};

}  // namespace corvale
