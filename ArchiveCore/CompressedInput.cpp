/*
 * Buffers a file for a decoder: the bytes from start_ to end_ are read but not yet taken, and fill
 * reads more when they run short. The spans handed out point into the buffer, so a later call that
 * refills it makes them stale.
 */
#include "ArchiveCore/CompressedInput.h"

#include <algorithm>
#include <cstring>

namespace corvale {

CompressedInput::CompressedInput(FileHandle file) : file_(std::move(file)), buffer_(pieceSize) {}

std::span<const std::uint8_t> CompressedInput::available()
{
    if (start_ == end_)
        fill(1);
    return {buffer_.data() + start_, end_ - start_};
}

std::span<const std::uint8_t> CompressedInput::availableInBlock(std::size_t block)
{
    const std::span<const std::uint8_t> bytes = available();
    // With blocks of 512 and 700 bytes taken, 188 lie in the current block, so at most 324 are
    // returned.
    return bytes.first(std::min<std::size_t>(bytes.size(), block - static_cast<std::size_t>(taken_ % block)));
}

std::span<const std::uint8_t> CompressedInput::ahead(std::size_t count)
{
    if (end_ - start_ < count)
        fill(count);
    return {buffer_.data() + start_, end_ - start_};
}

void CompressedInput::take(std::size_t count)
{
    // Takes no more than is buffered; the excess is dropped, not skipped in the file.
    count = std::min(count, end_ - start_);
    start_ += count;
    taken_ += count;
}

bool CompressedInput::atEnd() { return available().empty(); }

void CompressedInput::fill(std::size_t wanted)
{
    // What is left moves to the front; a header longer than the buffer makes it grow.
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (buffer_.size() < wanted)
        buffer_.resize(wanted);
    while (!fileEnded_ && end_ < wanted) {
        // Asks for all the free room, so even fill(1) reads ahead a large piece.
        const std::size_t room = buffer_.size() - end_;
        const std::size_t read = file_.read(buffer_.data() + end_, room);
        fileEnded_ = read < room;  // the file layer reads short only at the end
        end_ += read;
    }
}

}  // namespace corvale
