#pragma once

#include "ArchiveCore/CancellationFlag.h"

#include <cstdint>
#include <optional>
#include <span>

struct archive_entry;

namespace corvale {

class LibArchiveHandle;

// One answer of archive_read_data_block, once MemberDataReader has judged it.
struct DataBlock {
    // ARCHIVE_OK or ARCHIVE_WARN with bytes, ARCHIVE_WARN without (libarchive warns of some
    // damage, a bad checksum for one, only after the last bytes), ARCHIVE_EOF at the member's
    // end, or libarchive's failure (below ARCHIVE_WARN). The text of a warning or a failure is
    // on the handle.
    int result = 0;
    // Empty only for a warning without bytes, the end and failures.
    std::span<const std::uint8_t> bytes;
    // Where the bytes belong in the member; at the end, where libarchive says the member ends
    // (a sparse member's trailing hole shows only there).
    std::uint64_t offset = 0;
};

// Every walk over a member's data goes through here, so that no reader libarchive gets stuck
// in can keep us turning for ever. libarchive's XAR reader, for one, answers a member whose
// zlib stream ends before its stored length with empty blocks at the same offset, never with
// the end. The member's data must keep moving forward:
//   - a block with bytes must start at or after the end of the bytes before it (libarchive's
//     own archive_read_data refuses anything else as "out-of-order sparse blocks");
//   - a call that brings no bytes must at least take the archive's read position past the
//     furthest point it has reached; `idleLimit` calls in a row that do neither end the walk;
//   - where the header gives a size, a block may leave a hole only within that size, and no
//     block may end past `runawayLimit` of it;
//   - where the header gives a size, the data must reach it: libarchive ends a RAR5 member
//     that goes on in a volume it was not given, or a ZIP member stored shorter than its
//     size, as if it were whole (with a warning at most). A hard link's data lives with the
//     file it names and is exempt.
// A valid archive never does any of this: a decoder that still has input either takes some or
// gives some. Breaking the rule is LibArchiveError::failed with problem damaged (with the
// missing byte count when the data falls short). Each failed read is reported to the handle,
// which knows whether it may be read on.
class MemberDataReader {
public:
    static constexpr int idleLimit = 1024;

    // For the member whose header was just read from `handle`.
    MemberDataReader(LibArchiveHandle& handle, struct archive_entry* entry, const CancellationFlag* flag = nullptr);

    // The next block that holds bytes, a warning, the end, or libarchive's failure; never an
    // empty block without a warning.
    // Throws LibArchiveError::failed (damaged) when the data stops moving forward, and
    // LibArchiveError::cancelled when the flag is set before a block.
    DataBlock next();

    // The header's size, when it gives one (negative sizes count as 0).
    const std::optional<std::uint64_t>& declaredSize() const { return declaredSize_; }
    // Where the bytes handed out so far end.
    std::uint64_t end() const { return end_; }

    // How far a member may run past the size its header gives: as far again, and at least
    // 1 MiB (headers that undercount a little are read as they always were).
    static std::uint64_t runawayLimit(std::uint64_t declaredSize);

private:
    void judgeBytes(std::int64_t offset, std::size_t length) const;
    void judgeIdleCall();
    void judgeEnd(std::uint64_t endOffset) const;

    LibArchiveHandle& handle_;
    const CancellationFlag* flag_;
    std::optional<std::uint64_t> declaredSize_;
    bool hardLink_;
    std::uint64_t end_ = 0;
    std::int64_t furthestPosition_;
    int idleCalls_ = 0;
};

}  // namespace corvale
