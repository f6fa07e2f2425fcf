/*
 * Passes pieces between two threads under one mutex, with queuedBytes_ tracking the bytes waiting.
 * Both sides sleep on the same condition variable, so a change wakes all waiters. Either end may
 * stop first: close lets pop drain what is left, while a departing writer throws it away.
 */
#include "Extraction/PieceQueue.h"

namespace corvale {

bool PieceQueue::push(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    std::unique_lock guard(lock_);
    // One piece larger than the limit still goes, alone.
    changed_.wait(guard, [&] { return writerGone_ || pieces_.empty() || queuedBytes_ + count <= byteLimit_; });
    if (writerGone_)
        return false;
    pieces_.push_back({offset, std::vector<std::uint8_t>(bytes, bytes + count)});
    queuedBytes_ += count;
    guard.unlock();
    changed_.notify_all();
    return true;
}

void PieceQueue::close(bool complete)
{
    {
        std::lock_guard guard(lock_);
        // The first call decides: after close(false), a close(true) changes nothing.
        if (closed_)
            return;
        closed_ = true;
        complete_ = complete;
    }
    changed_.notify_all();
}

std::optional<PieceQueue::Piece> PieceQueue::pop()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return closed_ || !pieces_.empty(); });
    if (pieces_.empty())
        return std::nullopt;
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    queuedBytes_ -= piece.bytes.size();
    guard.unlock();
    changed_.notify_all();
    return piece;
}

bool PieceQueue::complete() const
{
    std::lock_guard guard(lock_);
    return closed_ && complete_;
}

void PieceQueue::writerGone()
{
    {
        std::lock_guard guard(lock_);
        writerGone_ = true;
        // Nobody will pop these, so their memory is freed and a waiting push returns false.
        pieces_.clear();
        queuedBytes_ = 0;
    }
    changed_.notify_all();
}

}  // namespace corvale
