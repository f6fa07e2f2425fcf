#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvale {

// The bytes of one large file on their way from the thread that reads the archive to the
// thread that writes the file, a few at a time: the reader waits while the writer is behind,
// so a file of gigabytes takes no more memory than a small one.
class PieceQueue {
public:
    struct Piece {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Held by the writer: when it lets go, finished or failed or never started, the reader
    // stops waiting for room.
    class Writer {
    public:
        explicit Writer(std::shared_ptr<PieceQueue> queue) : queue_(std::move(queue)) {}
        ~Writer() { queue_->writerGone(); }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        PieceQueue& queue() { return *queue_; }

    private:
        std::shared_ptr<PieceQueue> queue_;
    };

    explicit PieceQueue(std::size_t byteLimit) : byteLimit_(byteLimit) {}

    // False once the writer is gone: nothing more will be written.
    bool push(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
    // The reader's last word: whether every byte was given and the file is to be kept.
    void close(bool complete);
    // The next piece for the writer; none once the reader has closed and all are taken.
    std::optional<Piece> pop();
    // After pop gave none: whether the reader gave the whole file.
    bool complete() const;

private:
    void writerGone();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;
    std::size_t queuedBytes_ = 0;
    const std::size_t byteLimit_;
    bool closed_ = false;
    bool complete_ = false;
    bool writerGone_ = false;
};

}  // namespace corvale
