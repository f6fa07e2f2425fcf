#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvale {

// The links one extraction makes, and the rule that keeps them from leading anything out of
// the destination: a symbolic link may point anywhere, as the archive says, but nothing is
// ever written through one (a later member whose path passes a link this run made is left
// out), and a link this run made at a member's own path is replaced, never followed. Hard
// links only ever name files this run wrote, so they cannot reach anything outside either.
// Paths are the final ones, below a folder this run made; one instance per extraction, used
// from one thread.
class ExtractedLinks {
public:
    // A folder or file may be written at `path`: no link this run made lies above it.
    bool canWriteAt(const std::filesystem::path& path) const;
    // A folder is to be made at `path`, where this run may have put a file or a link (an
    // archive may name one path twice, and the later entry wins, as in bsdtar): it goes.
    void makeRoomForFolder(const std::filesystem::path& path);

    // Makes a symbolic link at `path` with the archive's text, replacing a file or a link this
    // run made there. False, with nothing changed, when a folder stands there. Dates it when
    // `modified` is given. Throws the file layer's std::system_error.
    bool makeSymbolicLink(const std::filesystem::path& path, const std::string& text, std::optional<std::int64_t> modified);

    // A file this run wrote (with its data) at `path`, which hard links may name.
    void fileWritten(const std::filesystem::path& path);
    // `path` is a file this run wrote.
    bool holdsFile(const std::filesystem::path& path) const { return groupIndex_.count(path) > 0; }
    // Makes `path` a second name of the file this run wrote at `existing`; false when no such
    // file was written (or it is gone behind a link), with nothing changed.
    bool makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& path);
    // The data of a link group came with its last member (as cpio writes it), which has just
    // been written at `path` and names `existing`: every name of the group becomes a name of
    // the new file, so that none keeps the empty file it had.
    void joinGroup(const std::filesystem::path& existing, const std::filesystem::path& path);

private:
    // `path` is no longer a link of ours nor a name in a group.
    void forget(const std::filesystem::path& path);

    std::set<std::filesystem::path> symbolicLinks_;
    // Each file this run wrote, and the names that share its data.
    std::map<std::filesystem::path, std::size_t> groupIndex_;
    std::vector<std::vector<std::filesystem::path>> groups_;
};

// A symbolic link at `path` with the archive's text, in place of whatever file or link is
// there; false, with nothing changed, when a folder stands there. Dated when `modified` is
// given. Throws the file layer's std::system_error (EINVAL for a text with a NUL byte).
bool placeSymbolicLink(const std::filesystem::path& path, const std::string& text, std::optional<std::int64_t> modified);

// Gives `target` the file at `existing` as a second name (a copy where the file system has
// no hard links), replacing whatever file or link is at `target`; the swap is one rename, so
// nothing half-made is seen. False, with nothing changed, when a folder stands at `target`.
// Throws the file layer's std::system_error.
bool linkInPlace(const std::filesystem::path& existing, const std::filesystem::path& target);

}  // namespace corvale
