#include "ArchiveCore/MemberDataReader.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/SaturatingAdd.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <limits>
#include <string>

namespace corvale {

namespace {

constexpr std::uint64_t runawayAllowance = 1u << 20;

[[noreturn]] void failDamaged(const std::string& text)
{
    // The words are the classifier's, so the text and its problem agree.
    throw LibArchiveError::failed(text, classifyMessage(text));
}

// The bytes the format has taken from the (decompressed) archive so far.
std::int64_t readPosition(struct archive* handle) { return archive_filter_bytes(handle, 0); }

}  // namespace

MemberDataReader::MemberDataReader(LibArchiveHandle& handle, struct archive_entry* entry, const CancellationFlag* flag)
    : handle_(handle), flag_(flag), hardLink_(archive_entry_hardlink(entry) != nullptr), furthestPosition_(readPosition(handle.get()))
{
    if (archive_entry_size_is_set(entry))
        declaredSize_ = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
}

std::uint64_t MemberDataReader::runawayLimit(std::uint64_t declaredSize)
{
    const std::uint64_t allowance = std::max(declaredSize, runawayAllowance);
    return saturatingAdd(declaredSize, allowance);
}

DataBlock MemberDataReader::next()
{
    for (;;) {
        if (isCancelled(flag_))
            throw LibArchiveError::cancelled();
        const void* buffer = nullptr;
        std::size_t length = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(handle_.get(), &buffer, &length, &offset);
        if (result == ARCHIVE_EOF) {
            const std::uint64_t endOffset = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
            judgeEnd(endOffset);
            return {result, {}, endOffset};
        }
        if (result < ARCHIVE_WARN) {
            handle_.dataReadFailed(result);
            return {result, {}, 0};
        }
        if (!buffer || length == 0) {
            judgeIdleCall();
            if (result == ARCHIVE_WARN)
                return {result, {}, offset > 0 ? static_cast<std::uint64_t>(offset) : 0};
            continue;
        }
        judgeBytes(offset, length);
        idleCalls_ = 0;
        furthestPosition_ = std::max(furthestPosition_, readPosition(handle_.get()));
        end_ = static_cast<std::uint64_t>(offset) + length;
        return {result, {static_cast<const std::uint8_t*>(buffer), length}, static_cast<std::uint64_t>(offset)};
    }
}

void MemberDataReader::judgeBytes(std::int64_t offset, std::size_t length) const
{
    if (offset < 0 || static_cast<std::uint64_t>(offset) < end_)
        failDamaged("invalid member data: a block starts before the end of the data already read");
    const std::uint64_t start = static_cast<std::uint64_t>(offset);
    if (length > std::numeric_limits<std::uint64_t>::max() - start)
        failDamaged("invalid block offset");
    if (!declaredSize_)
        return;
    const std::uint64_t blockEnd = start + length;
    // A hole costs libarchive nothing and us a run of zeros; a legitimate sparse map never
    // reaches past the member's size.
    if (start > end_ && blockEnd > *declaredSize_)
        failDamaged("invalid sparse map: data beyond the member's size");
    if (blockEnd > runawayLimit(*declaredSize_))
        failDamaged("invalid member data: far more data than the header's size");
}

void MemberDataReader::judgeIdleCall()
{
    // A decoder may take input and give nothing back yet, and some readers take that input
    // only at the start of the next call; either way the read position moves on.
    const std::int64_t position = readPosition(handle_.get());
    if (position > furthestPosition_) {
        furthestPosition_ = position;
        idleCalls_ = 0;
        return;
    }
    if (++idleCalls_ >= idleLimit)
        failDamaged("invalid member data: the reader stopped moving forward");
}

void MemberDataReader::judgeEnd(std::uint64_t endOffset) const
{
    if (!declaredSize_ || hardLink_)
        return;
    // A sparse member's trailing hole shows only in where libarchive says the data ends.
    const std::uint64_t reached = std::max(end_, endOffset);
    if (reached >= *declaredSize_)
        return;
    // In the words whose count the classifier reads back as the missing bytes.
    failDamaged("Truncated member data (needed " + std::to_string(*declaredSize_) + " bytes, only " + std::to_string(reached) + " available)");
}

}  // namespace corvale
