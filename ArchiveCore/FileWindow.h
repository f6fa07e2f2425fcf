#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>

namespace corvale {

// A run of bytes of one file that a reader treats as a file of its own: a whole file, or the
// data of a member stored uncompressed inside another archive, which is then read in place
// instead of being copied out. Offsets seen through a window start at its first byte, and
// nothing past its end can be read.
struct FileWindow {
    static constexpr std::uint64_t toTheEnd = std::numeric_limits<std::uint64_t>::max();

    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::uint64_t length = toTheEnd;  // clipped to the file's size when it is read

    FileWindow() = default;
    // Every path is the window over its whole file, so that the readers take either.
    FileWindow(std::filesystem::path whole) : file(std::move(whole)) {}
    FileWindow(std::filesystem::path within, std::uint64_t start, std::uint64_t count)
        : file(std::move(within)), offset(start), length(count) {}

    bool isWholeFile() const { return offset == 0 && length == toTheEnd; }
    // A window inside this one, by offsets within it; cut at this window's end, so that a
    // member claiming more than its archive holds sees only what is there.
    FileWindow inner(std::uint64_t start, std::uint64_t count) const;

    friend bool operator==(const FileWindow&, const FileWindow&) = default;
};

}  // namespace corvale
