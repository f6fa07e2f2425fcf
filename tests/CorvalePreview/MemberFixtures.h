#pragma once

#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <zlib.h>

#include <filesystem>
#include <map>
#include <string>

namespace corvale::test {

inline std::uint32_t crcOf(const std::string& data)
{
    return std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// The members that must never be opened: one whose data no longer matches the CRC-32 of the
// directory, as in a damaged copy, and one under traditional encryption (the flag, and twelve
// bytes of header before the data).
inline void addUnopenableMembers(ZipBuilder& zip, const std::string& damaged, const std::string& encrypted)
{
    zip.add(damaged, std::string(300000, 'd'), 8).crcField = crcOf("something else");
    ZipMember& locked = zip.add(encrypted, "hidden", 0);
    locked.flags = 1;
    locked.payload = std::string(12, '\x5a') + "hidden";
    locked.crcField = crcOf("hidden");
}

// Everything below `folder`, as relative paths with the file contents ("" for folders).
inline std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        contents[std::filesystem::relative(entry.path(), folder).string()] = entry.is_regular_file() ? readFile(entry.path()) : std::string();
    return contents;
}

}  // namespace corvale::test
