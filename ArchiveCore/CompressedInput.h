#pragma once

#include "ArchiveCore/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvale {

// The compressed bytes of a file, read ahead in large pieces for a decoder: what is
// available, what the decoder has taken, and a look further ahead for headers.
class CompressedInput {
public:
    static constexpr std::size_t pieceSize = 1u << 20;

    explicit CompressedInput(FileHandle file);

    // The bytes read and not yet taken; empty only at the end of the file.
    std::span<const std::uint8_t> available();
    // The same, but no further than the next multiple of `block` in the file: what a reader
    // of the file in blocks of that size would have at hand.
    std::span<const std::uint8_t> availableInBlock(std::size_t block);
    // At least `count` bytes when the file still has them, fewer only at its end.
    std::span<const std::uint8_t> ahead(std::size_t count);
    void take(std::size_t count);
    // Whether every byte of the file has been taken.
    bool atEnd();

private:
    void fill(std::size_t wanted);

    FileHandle file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::uint64_t taken_ = 0;  // bytes of the file before start_
    bool fileEnded_ = false;
};

}  // namespace corvale
