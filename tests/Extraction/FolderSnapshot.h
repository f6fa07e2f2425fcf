#pragma once

#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace corvale::test {

// What a folder holds, as comparable values: kind, bytes of files, link targets and, when
// asked for, whole-second modification dates.
struct SnapshotItem {
    char kind = '?';  // 'd' folder, 'f' file, 'l' symbolic link, 'o' anything else
    std::string content;
    std::int64_t mtime = 0;
    friend bool operator==(const SnapshotItem&, const SnapshotItem&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SnapshotItem& item)
    {
        return out << item.kind << " " << item.content.size() << " bytes, mtime " << item.mtime;
    }
};

using FolderSnapshot = std::map<std::string, SnapshotItem>;

inline FolderSnapshot snapshotOf(const std::filesystem::path& folder, bool withDates = true)
{
    FolderSnapshot snapshot;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return snapshot;
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::recursive_directory_iterator(); ++it) {
        struct stat info;
        ::lstat(it->path().c_str(), &info);
        SnapshotItem item;
        if (S_ISDIR(info.st_mode))
            item.kind = 'd';
        else if (S_ISREG(info.st_mode)) {
            item.kind = 'f';
            item.content = readFile(it->path());
        } else if (S_ISLNK(info.st_mode)) {
            item.kind = 'l';
            item.content = std::filesystem::read_symlink(it->path()).string();
        } else
            item.kind = 'o';
        if (withDates && item.kind != 'l')
            item.mtime = info.st_mtime;
        snapshot[it->path().lexically_relative(folder).string()] = item;
    }
    return snapshot;
}

// Only the names, for tests that care what exists.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& [name, item] : snapshotOf(folder, false))
        names.push_back(item.kind == 'd' ? name + "/" : name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace corvale::test
