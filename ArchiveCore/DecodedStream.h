#pragma once

#include "ArchiveCore/StreamDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct archive;
struct archive_entry;

namespace corvale {

// Where libarchive reads a compressed file from when a faster decoder than its own filter
// knows the stream: gzip (ISA-L), xz (liblzma on every processor) and Zstandard. libarchive
// then reads the plain bytes through archive_read_open's callbacks, and whatever lies inside
// (a tar, another compression layer) it reads as before. With more than one processor the
// decoding runs ahead on a thread of its own, a few pieces at most, while libarchive works
// on the piece before; with one it runs inside libarchive's reads.
class DecodedStream {
public:
    // Null when libarchive should read the file itself: it does not start with a stream
    // libarchive would decode with one of these filters first, or it is no regular file.
    static std::unique_ptr<DecodedStream> forFile(const std::filesystem::path& path);

    // `ahead`: decode on a thread of its own, ahead of libarchive's reads. `rawTime`: what
    // libarchive's own filter tells of the one member of a raw stream (gzip's header time).
    DecodedStream(std::unique_ptr<StreamDecoder> decoder, bool ahead, std::optional<std::int64_t> rawTime);
    ~DecodedStream();
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;

    // archive_read_open on `handle` with this stream as its source; libarchive's answer.
    // The stream must outlive the handle.
    int openIn(struct archive* handle);

    // For the end of the archive: the rest of the stream is decoded, which libarchive leaves
    // unread after the last member (a tar's padding, the trailer), so that its checks are
    // made whatever the archive holds. ARCHIVE_EOF, or ARCHIVE_FATAL with the handle's error
    // set when the stream fails.
    int finish(struct archive* handle);

    // The entry of a raw stream gets what libarchive's own filter would have given it (the
    // time in gzip's header), unless libarchive decodes a further layer itself and tells.
    void completeRawEntry(struct archive* handle, struct archive_entry* entry) const;

    // Plain bytes go to libarchive in pieces of this size, a multiple of every filter's block;
    // a raw stream's member reaches its reader in blocks of this size.
    static constexpr std::size_t pieceSize = 512u << 10;

    // For tests and comparisons: false lets libarchive decode every stream itself again.
    static void setEnabled(bool enabled);

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        std::size_t size = 0;
        StreamDecoder::Status status = StreamDecoder::Status::more;
    };

    friend struct DecodedStreamCallbacks;

    long read(struct archive* handle, const void** buffer);
    void produce(Piece& piece);
    void decodeAhead();
    Piece nextPiece();
    void stop();

    std::unique_ptr<StreamDecoder> decoder_;
    bool ahead_;
    std::optional<std::int64_t> rawTime_;
    std::string failure_;

    // Only libarchive's side touches these.
    Piece current_;
    bool finished_ = false;
    StreamDecoder::Status finalStatus_ = StreamDecoder::Status::more;

    // Shared with the decoding thread, under the lock.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Piece> ready_;
    std::vector<Piece> spare_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace corvale
