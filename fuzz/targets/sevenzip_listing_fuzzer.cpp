// The parser of 7zz's technical listing, on any text and on listings written as 7zz writes
// them: it lists only named members, folders end in "/", permissions stay within the nine
// bits, and a listing made from known members gives those members back.

#include "fuzz/FuzzSupport.h"

#include "Extraction/SevenZipListing.h"

#include <string>
#include <string_view>

using namespace corvale;

namespace {

void checkAnyText(std::string_view text)
{
    for (const ArchiveEntry& entry : parseSevenZipListing(text)) {
        fuzz::check(!entry.path.empty(), "a member without a name");
        fuzz::check(entry.path.find('\n') == std::string::npos, "a name across lines");
        if (entry.isDirectory)
            fuzz::check(entry.path.back() == '/', "a folder whose name does not end in /");
        fuzz::check(entry.permissions <= 0777, "permissions beyond the nine bits");
    }
}

struct Member {
    std::string path;
    std::uint64_t size = 0;
    bool folder = false;
    bool encrypted = false;
};

// Members from the bytes: a flags byte, eight bytes of size, a length byte and the name.
std::vector<Member> membersFrom(std::string_view bytes)
{
    std::vector<Member> members;
    while (bytes.size() >= 10) {
        Member member;
        const auto flags = static_cast<unsigned char>(bytes[0]);
        member.folder = flags & 1;
        member.encrypted = flags & 2;
        for (int i = 0; i < 8; ++i)
            member.size = (member.size << 8) | static_cast<unsigned char>(bytes[1 + i]);
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[9]), bytes.size() - 10);
        member.path = std::string(bytes.substr(10, length));
        bytes.remove_prefix(10 + length);
        // 7zz writes control characters in names as "_", so no name breaks a line, and it
        // never names a member with nothing.
        for (char& c : member.path)
            if (static_cast<unsigned char>(c) < 0x20)
                c = '_';
        while (!member.path.empty() && member.path.back() == '/')
            member.path.pop_back();
        if (!member.path.empty())
            members.push_back(std::move(member));
    }
    return members;
}

void checkWrittenListing(std::string_view bytes)
{
    const std::vector<Member> members = membersFrom(bytes);
    std::string listing = "\n7-Zip (z) 23.01 (x64)\n\nListing archive: a.7z\n\n--\nPath = a.7z\nType = 7z\n\n----------\n";
    for (const Member& member : members) {
        listing += "Path = " + member.path + "\n";
        listing += "Size = " + std::to_string(member.size) + "\n";
        listing += std::string("Folder = ") + (member.folder ? "+" : "-") + "\n";
        listing += "Modified = 2024-05-01 12:30:45.1234567\n";
        listing += std::string("Attributes = ") + (member.folder ? "D drwxr-xr-x" : "A -rw-r--r--") + "\n";
        listing += std::string("Encrypted = ") + (member.encrypted ? "+" : "-") + "\n";
        listing += "CRC = 1A2B3C4D\n\n";
    }
    const std::vector<ArchiveEntry> entries = parseSevenZipListing(listing);
    fuzz::check(entries.size() == members.size(), "members lost or made up");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Member& member = members[i];
        const ArchiveEntry& entry = entries[i];
        fuzz::check(entry.path == (member.folder ? member.path + "/" : member.path), "a name changed");
        fuzz::check(entry.isDirectory == member.folder, "a folder taken for a file or the other way");
        fuzz::check(entry.isEncrypted == member.encrypted, "the encryption flag changed");
        fuzz::check(entry.uncompressedSize == member.size, "a size changed");
        fuzz::check(entry.permissions == (member.folder ? 0755 : 0644), "the permissions changed");
        fuzz::check(entry.crc32 == 0x1A2B3C4Du, "the CRC changed");
        fuzz::check(entry.modified.has_value(), "the date was lost");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        checkWrittenListing(rest);
    else
        checkAnyText(rest);
    return 0;
}
