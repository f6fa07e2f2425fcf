#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace corvale::test {

// One thing met on a walk, valid during the call: the folder holding it (an open descriptor),
// its name there, where it is below the root ("a/b/name"), and its lstat. Reaching it through
// the descriptor keeps working where the whole path grows past PATH_MAX.
struct TreeItem {
    int folder = -1;
    std::string_view name;
    std::string_view relative;
    struct stat info {};

    bool isFolder() const { return S_ISDIR(info.st_mode); }
    std::string contents() const;    // of a regular file
    std::string linkTarget() const;  // of a symbolic link
};

// Visits everything below root without following links, each folder before what it holds,
// and descends into a folder when `visit` returns true. However deep the tree, at most three
// descriptors are open at a time: one per level, as std::filesystem's walks hold, runs out at
// the usual limit of 1024. Throws std::system_error when a folder cannot be read.
void walkTree(const std::filesystem::path& root, const std::function<bool(const TreeItem&)>& visit);

}  // namespace corvale::test
