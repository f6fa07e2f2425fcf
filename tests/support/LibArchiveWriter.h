#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale::test {

// One member to write. For a file `data` is its whole logical content (holes included, as
// zeros); for a symbolic link it is the target.
struct ArchiveMember {
    enum class Kind { file, directory, symlink };

    std::string path;  // UTF-8
    Kind kind = Kind::file;
    std::string data;
    std::optional<std::int64_t> mtime;  // seconds since 1970 UTC; absent leaves it unset
    // Data regions (offset, length) of a sparse file; the rest of `data` is written as holes.
    // Only pax keeps them.
    std::vector<std::pair<std::int64_t, std::int64_t>> sparseRegions;
    // Mode bits (setuid and the like included); unset gives 0644 for files, 0755 for folders.
    std::optional<unsigned> permissions = std::nullopt;

    ArchiveMember& withPermissions(unsigned bits)
    {
        permissions = bits;
        return *this;
    }

    static ArchiveMember file(std::string path, std::string data, std::optional<std::int64_t> mtime = std::nullopt)
    {
        return {std::move(path), Kind::file, std::move(data), mtime, {}, std::nullopt};
    }
    static ArchiveMember directory(std::string path, std::optional<std::int64_t> mtime = std::nullopt)
    {
        return {std::move(path), Kind::directory, {}, mtime, {}, std::nullopt};
    }
    static ArchiveMember symlink(std::string path, std::string target, std::optional<std::int64_t> mtime = std::nullopt)
    {
        return {std::move(path), Kind::symlink, std::move(target), mtime, {}, std::nullopt};
    }
};

// Container layouts written through libarchive's write interface.
enum class ArchiveLayout {
    ustar,
    gnutar,
    pax,
    tarGz,   // pax + gzip
    tarXz,   // pax + xz
    tarBz2,  // pax + bzip2
    cpio,    // odc cpio
    iso9660,
    sevenZip,
    zip,
    rawGz,   // a single file compressed with gzip (one member, no container)
};

// Writes the members in order; throws std::runtime_error with libarchive's text on failure.
// Names come out as UTF-8 whatever the process locale is.
void writeArchive(const std::filesystem::path& path, ArchiveLayout layout, const std::vector<ArchiveMember>& members);

// The same with any libarchive format and filter names ("pax", "gzip", …; filter may be "").
void writeArchive(const std::filesystem::path& path, const std::string& format, const std::string& filter,
                  const std::vector<ArchiveMember>& members);

// A ustar archive of regular files and hard links whose names are the bytes given, UTF-8 or
// not, as a tar from a machine with another locale stores them.
struct StoredTarMember {
    std::string name;
    std::string data;
    std::string hardLinkTarget = {};  // a hard link to this earlier member when not empty
};
void writeTarWithStoredNames(const std::filesystem::path& path, const std::vector<StoredTarMember>& members);

}  // namespace corvale::test
