#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace corvale {

// One extracted file while it is being written. Until commit it has no name in the folder
// (or a hidden temporary one where the file system cannot do that), so a failed entry, an
// exception or even a killed process leaves no half-written file under the entry's name.
// Failures are std::system_error naming the target.
class OutputFile {
public:
    // What commit may do when something is already at the target.
    enum class Existing {
        replace,  // a file of this same run (an archive may hold a path twice)
        keep      // a top-level item: whatever is there is not ours, so commit fails instead
    };

    // Creates the file in the target's folder, which must exist, with this mode (the umask
    // applies).
    explicit OutputFile(std::filesystem::path target, unsigned mode = 0666);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void append(std::span<const std::uint8_t> bytes);
    void writeAt(std::uint64_t offset, const void* bytes, std::size_t count);
    void truncate(std::uint64_t size);
    // Failures are ignored.
    void setModificationTime(std::int64_t secondsSinceEpoch) noexcept;

    // Gives the file its name and closes it. A failure leaves nothing at the target.
    void commit(Existing existing);

    const std::filesystem::path& target() const { return target_; }

private:
    void createNamedTemporary();
    void linkAnonymous(Existing existing);
    void renameTemporary(Existing existing);
    void closeOrThrow();
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty while the file has no name
    unsigned mode_;
    int descriptor_ = -1;
    bool committed_ = false;
};

}  // namespace corvale
