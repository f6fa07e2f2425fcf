#pragma once

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"
#include "ArchiveCore/CorvaleError.h"
#include "ArchiveCore/FileWindow.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvale {

// The private folders that copies of archives inside archives live in: the preview's, named
// by this prefix, and the application's, into which a copy handed over for extraction moves
// so that it outlives the preview. Each copy has a folder of its own inside them.
inline constexpr std::string_view previewCopiesPrefix = "nested-";
inline constexpr std::string_view handedCopiesPrefix = "handed-";
inline constexpr std::string_view copyFolderPrefix = "inner-";

// How many archives may lie inside one another below the file that was opened. Past that,
// nothing is opened: a member that contains itself (or a copy of an archive around it) is
// refused by its identity, and this bound stops whatever that check cannot see.
inline constexpr std::size_t nestingLimit = 4;

// One archive of a chain of archives inside one another: the file that was opened, or a
// member of the archive above it, read in place through a window of the outer file (a ZIP
// stored as it is inside a ZIP) or from a copy written out to a private folder. The copy
// lives as long as some value that holds it, and its folder goes with it.
struct NestedArchive {
    FileWindow bytes;
    std::string name;  // the file's or the member's name, as the user knows it
    ArchiveFormat format;
    // Its bytes' length and CRC-32, which tell a member that repeats an archive around it;
    // the CRC-32 of the file itself is worked out only when a member has its length.
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc32;
    std::shared_ptr<const void> copy;  // the written copy's keeper; null when read in place

    // The file that was opened, as the first archive of a chain.
    static NestedArchive ofFile(const std::filesystem::path& file);

    bool isReadInPlace() const { return !bytes.isWholeFile(); }
    // The file a copy was written to; empty when there is no copy of our own.
    std::filesystem::path writtenFile() const { return copy && !isReadInPlace() ? bytes.file : std::filesystem::path(); }
};

class NestedArchiveError : public CorvaleError {
public:
    enum class Code {
        tooDeep,         // the member lies deeper than nestingLimit
        containsItself,  // the member has the bytes of an archive it lies in
        noSpace          // its copy does not fit in the free space of the private folder
    };
    NestedArchiveError(Code code, std::string member) : code_(code), member_(std::move(member)) {}
    Code code() const { return code_; }
    const std::string& member() const { return member_; }
    LocalizableText localizableDescription() const override;
    const char* what() const noexcept override { return english_.c_str(); }

private:
    Code code_;
    std::string member_;
    std::string english_ = localizableDescription().english();
};

// Opens `member`, a file of the last archive of `chain`, as an archive of its own, one level
// below. A stored ZIP inside a ZIP is read in place; anything else is streamed once into a
// folder of its own inside `privateFolder`, checked against the free space there before and
// while it is written, and removed on every way out but success. Throws NestedArchiveError,
// LibArchiveError::cancelled once the flag is set, or what the outer archive's reader throws
// for the member.
NestedArchive openNestedArchive(std::span<const NestedArchive> chain, const ArchiveNode& member, const std::filesystem::path& privateFolder,
                                const CancellationFlag* flag = nullptr);

// A file of its own under `privateFolder` with the archive's bytes and name, for a program
// that knows nothing of windows or of our copies, which may move it away: a copy of one read
// in place, a second link to a copy we wrote (the same bytes, no time spent), and the bytes
// copied when the link cannot be made.
NestedArchive writtenOut(const NestedArchive& archive, const std::filesystem::path& privateFolder, const CancellationFlag* flag = nullptr);

}  // namespace corvale
