#include "ArchiveCore/DecodedStream.h"

#include "ArchiveCore/CompressedInput.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/GzipDecoder.h"
#include "ArchiveCore/LittleEndian.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/XzDecoder.h"
#include "ArchiveCore/ZstdDecoder.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace corvale {

namespace {

constexpr std::size_t piecesInFlight = 4;
// libarchive's filters set this number with their texts (ARCHIVE_ERRNO_MISC, not public).
constexpr int miscellaneousError = -1;
std::atomic<bool> decodersEnabled {true};

// The filter libarchive's signature would suggest for these first bytes, when it is ours.
int suggestedFilter(const std::uint8_t* start, std::size_t size)
{
    static constexpr std::uint8_t xzMagic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
    if (size >= 2 && start[0] == 0x1f && start[1] == 0x8b)
        return ARCHIVE_FILTER_GZIP;
    if (size >= 6 && std::equal(xzMagic, xzMagic + 6, start))
        return ARCHIVE_FILTER_XZ;
    if (size >= 4 && (le32(start) == 0xFD2FB528u || (le32(start) & 0xFFFFFFF0u) == 0x184D2A50u))
        return ARCHIVE_FILTER_ZSTD;
    return ARCHIVE_FILTER_NONE;
}

struct FirstFilter {
    int code = ARCHIVE_FILTER_NONE;
    std::optional<std::int64_t> rawTime;
};

// The filter libarchive itself puts first on the file, after weighing every filter's claim:
// ours decode only what libarchive would decode with the same filter. With it, what that
// filter tells of a raw stream's member: gzip's filter gives the time of the last header it
// has read by then, which depends on how far libarchive's other filters looked ahead, so
// only libarchive can say.
FirstFilter firstFilter(const std::filesystem::path& path)
{
    FirstFilter found;
    struct archive* probe = archive_read_new();
    if (!probe)
        return found;
    archive_read_support_filter_all(probe);
    archive_read_support_format_raw(probe);
    if (archive_read_open_filename(probe, path.c_str(), 65536) == ARCHIVE_OK) {
        const int filters = archive_filter_count(probe);
        if (filters >= 2)
            found.code = archive_filter_code(probe, filters - 2);
        struct archive_entry* entry = nullptr;
        if (filters == 2 && archive_read_next_header(probe, &entry) == ARCHIVE_OK && archive_entry_mtime_is_set(entry))
            found.rawTime = static_cast<std::int64_t>(archive_entry_mtime(entry));
    }
    archive_read_free(probe);
    return found;
}

std::unique_ptr<StreamDecoder> decoderFor(int filter, CompressedInput input, std::size_t threads)
{
    switch (filter) {
    case ARCHIVE_FILTER_GZIP: return std::make_unique<GzipDecoder>(std::move(input));
    case ARCHIVE_FILTER_XZ: return std::make_unique<XzDecoder>(std::move(input), static_cast<unsigned>(threads));
    case ARCHIVE_FILTER_ZSTD: return std::make_unique<ZstdDecoder>(std::move(input));
    default: return nullptr;
    }
}

}  // namespace

struct DecodedStreamCallbacks {
    static la_ssize_t read(struct archive* handle, void* self, const void** buffer)
    {
        return static_cast<DecodedStream*>(self)->read(handle, buffer);
    }
    static int close(struct archive*, void* self)
    {
        static_cast<DecodedStream*>(self)->stop();
        return ARCHIVE_OK;
    }
};

void DecodedStream::setEnabled(bool enabled) { decodersEnabled.store(enabled); }

std::unique_ptr<DecodedStream> DecodedStream::forFile(const std::filesystem::path& path)
{
    if (!decodersEnabled.load())
        return nullptr;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    try {
        std::optional<FileHandle> file = FileHandle::open(path);
        if (!file)
            return nullptr;
        std::uint8_t start[6] = {};
        const int suggested = suggestedFilter(start, file->readAt(0, start, sizeof start));
        if (suggested == ARCHIVE_FILTER_NONE)
            return nullptr;
        const FirstFilter first = firstFilter(path);
        if (first.code != suggested)
            return nullptr;
        const std::size_t threads = parallelThreadCount();
        return std::make_unique<DecodedStream>(decoderFor(suggested, CompressedInput(std::move(*file)), threads), threads > 1,
                                               first.rawTime);
    } catch (const std::exception&) {
        // Whatever stops us here stops libarchive too, which then says so in its own words.
        return nullptr;
    }
}

DecodedStream::DecodedStream(std::unique_ptr<StreamDecoder> decoder, bool ahead, std::optional<std::int64_t> rawTime)
    : decoder_(std::move(decoder)), ahead_(ahead), rawTime_(rawTime)
{
}

DecodedStream::~DecodedStream() { stop(); }

int DecodedStream::openIn(struct archive* handle)
{
    if (ahead_) {
        spare_.resize(piecesInFlight);
        try {
            worker_ = std::thread(&DecodedStream::decodeAhead, this);
        } catch (const std::system_error&) {
            ahead_ = false;  // at the thread limit the decoding runs inside the reads
        }
    }
    return archive_read_open(handle, this, nullptr, &DecodedStreamCallbacks::read, &DecodedStreamCallbacks::close);
}

void DecodedStream::completeRawEntry(struct archive* handle, struct archive_entry* entry) const
{
    // libarchive asks the filter nearest the format; past our stream that is one of its own.
    if (archive_format(handle) != ARCHIVE_FORMAT_RAW || archive_filter_count(handle) != 1)
        return;
    if (rawTime_)
        archive_entry_set_mtime(entry, static_cast<time_t>(*rawTime_), 0);
}

void DecodedStream::produce(Piece& piece)
{
    StreamDecoder::Step step;
    try {
        piece.bytes.resize(pieceSize);
        step = decoder_->decode(piece.bytes);
        if (step.status == StreamDecoder::Status::failed)
            failure_ = decoder_->failure();
    } catch (const std::exception& error) {
        // A read error of the file, or no memory: libarchive reports either as a failure.
        step = {0, StreamDecoder::Status::failed};
        failure_ = error.what();
    }
    piece.size = step.size;
    piece.status = step.status;
}

void DecodedStream::decodeAhead()
{
    for (;;) {
        Piece piece;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return stopping_ || !spare_.empty(); });
            if (stopping_)
                return;
            piece = std::move(spare_.back());
            spare_.pop_back();
        }
        produce(piece);
        const bool last = piece.status != StreamDecoder::Status::more;
        {
            std::lock_guard guard(lock_);
            ready_.push_back(std::move(piece));
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

DecodedStream::Piece DecodedStream::nextPiece()
{
    std::unique_lock guard(lock_);
    if (!current_.bytes.empty())
        spare_.push_back(std::move(current_));
    changed_.notify_all();
    changed_.wait(guard, [&] { return !ready_.empty(); });
    Piece piece = std::move(ready_.front());
    ready_.pop_front();
    return piece;
}

long DecodedStream::read(struct archive* handle, const void** buffer)
{
    *buffer = nullptr;
    if (!finished_) {
        if (ahead_)
            current_ = nextPiece();
        else
            produce(current_);
        if (current_.status != StreamDecoder::Status::more) {
            finished_ = true;
            finalStatus_ = current_.status;
        }
        if (current_.size > 0) {
            *buffer = current_.bytes.data();
            return static_cast<long>(current_.size);
        }
    }
    if (finalStatus_ == StreamDecoder::Status::failed) {
        archive_set_error(handle, miscellaneousError, "%s", failure_.c_str());
        return ARCHIVE_FATAL;
    }
    return 0;
}

int DecodedStream::finish(struct archive* handle)
{
    const void* buffer = nullptr;
    for (;;) {
        const long result = read(handle, &buffer);
        if (result < 0)
            return ARCHIVE_FATAL;
        if (result == 0)
            return ARCHIVE_EOF;
    }
}

void DecodedStream::stop()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

}  // namespace corvale
