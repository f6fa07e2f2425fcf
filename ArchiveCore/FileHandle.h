#pragma once

#include "ArchiveCore/FileWindow.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace corvale {

// A read-only file descriptor owned for one call. Failures of the file layer are thrown as
// std::system_error and travel to the caller unchanged. Opened on a window, it is that window:
// its size, positions and reads are the window's, and its end is the window's end.
class FileHandle {
public:
    // Null when the file cannot be opened for reading.
    static std::optional<FileHandle> open(const std::filesystem::path& path);
    static std::optional<FileHandle> open(const FileWindow& window);
    // Throws std::system_error when the file cannot be opened.
    static FileHandle openOrThrow(const std::filesystem::path& path);
    static FileHandle openOrThrow(const FileWindow& window);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    std::uint64_t size() const;
    void seek(std::uint64_t offset);
    // Reads up to `count` bytes, fewer only at the end of the file; 0 means the end.
    std::size_t read(void* buffer, std::size_t count);
    // The same at an offset, leaving the file position alone: safe from several threads.
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    FileHandle(int descriptor, std::uint64_t base, std::uint64_t length) : descriptor_(descriptor), base_(base), length_(length) {}
    // How many of `count` bytes at `offset` lie inside the window.
    std::size_t visible(std::uint64_t offset, std::size_t count) const;

    int descriptor_ = -1;
    std::uint64_t base_ = 0;
    std::uint64_t length_ = FileWindow::toTheEnd;
    std::uint64_t position_ = 0;
};

// Writes every byte to the descriptor, going on after short writes and signals. Returns 0,
// or the errno of the write that failed, for the caller to report with its own context.
int writeAll(int descriptor, std::span<const std::uint8_t> bytes);

}  // namespace corvale
