#include "Extraction/SevenZipListing.h"

#include "ArchiveCore/CivilCalendar.h"

#include <charconv>
#include <optional>

namespace corvale {

namespace {

std::string_view nextLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

template <typename Number>
std::optional<Number> numberIn(std::string_view text, int base = 10)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "2024-05-01 12:30:45.1234567": the fraction is dropped, as everywhere else.
OptionalArchiveTime timeIn(std::string_view text)
{
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = numberIn<int>(text.substr(0, 4));
    const auto month = numberIn<unsigned>(text.substr(5, 2));
    const auto day = numberIn<unsigned>(text.substr(8, 2));
    const auto hour = numberIn<int>(text.substr(11, 2));
    const auto minute = numberIn<int>(text.substr(14, 2));
    const auto second = numberIn<int>(text.substr(17, 2));
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return ArchiveTime(daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second);
}

// "D drwxr-xr-x", "A -rw-r--r--", "A lrwxrwxrwx", or only the Windows letters ("D", "A",
// "RHA") from an archive made on Windows.
void applyAttributes(std::string_view text, ArchiveEntry& entry)
{
    const std::size_t space = text.find(' ');
    const std::string_view letters = text.substr(0, space);
    if (letters.find('D') != std::string_view::npos)
        entry.isDirectory = true;
    if (space == std::string_view::npos || text.size() - space - 1 < 10)
        return;
    const std::string_view mode = text.substr(space + 1, 10);
    // The Unix type decides where there is one. Devices and pipes pass as files here; the
    // extraction finds them no regular file and leaves them out.
    entry.isDirectory = mode[0] == 'd';
    entry.isSymlink = mode[0] == 'l';
    unsigned permissions = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        const char c = mode[1 + i];
        // s and t stand for an execute bit with setuid, setgid or sticky; S and T without it.
        if (c != '-' && c != 'S' && c != 'T')
            permissions |= 0400u >> i;
    }
    entry.permissions = static_cast<std::uint16_t>(permissions);
}

void applyField(std::string_view key, std::string_view value, ArchiveEntry& entry)
{
    if (key == "Path")
        entry.path = value;
    else if (key == "Folder")
        entry.isDirectory = value == "+";
    else if (key == "Size")
        entry.uncompressedSize = numberIn<std::uint64_t>(value).value_or(0);
    else if (key == "Modified")
        entry.modified = timeIn(value);
    else if (key == "Attributes")
        applyAttributes(value, entry);
    else if (key == "Encrypted")
        entry.isEncrypted = value == "+";
    else if (key == "CRC")
        entry.crc32 = numberIn<std::uint32_t>(value, 16).value_or(0);
}

}  // namespace

std::vector<ArchiveEntry> parseSevenZipListing(std::string_view listing)
{
    std::vector<ArchiveEntry> entries;
    while (!listing.empty() && nextLine(listing) != "----------") {
    }
    ArchiveEntry entry;
    bool inEntry = false;
    const auto finish = [&] {
        // Named as libarchive names 7z folders, so that both listings read alike.
        if (inEntry && entry.isDirectory && !entry.path.empty() && entry.path.back() != '/')
            entry.path.push_back('/');
        if (inEntry && !entry.path.empty())
            entries.push_back(std::move(entry));
        entry = ArchiveEntry();
        inEntry = false;
    };
    while (!listing.empty()) {
        const std::string_view line = nextLine(listing);
        const std::size_t equals = line.find(" = ");
        // A blank line ends a member; 7zz writes control characters in names as '_', so a
        // name never breaks a line.
        if (line.empty() || equals == std::string_view::npos) {
            finish();
            continue;
        }
        inEntry = true;
        applyField(line.substr(0, equals), line.substr(equals + 3), entry);
    }
    finish();
    return entries;
}

}  // namespace corvale
