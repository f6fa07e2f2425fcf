/*
 * Looks in a xar archive's table of contents for a file element that holds more than one type
 * element with a link attribute. xarTableLinksLoop admits regular files only; fileTableLinksLoop
 * then reads the header, checks its lengths and inflates the table, and xarTableTextLinksLoop
 * scans the text tag by tag, without a full XML parser. False means only that no such element was
 * found: a file that cannot be read or is no xar archive gives it too.
 */
#include "ArchiveCore/XarTableCheck.h"

#include "ArchiveCore/FileHandle.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace corvale {

namespace {

constexpr std::size_t headerLength = 28;
// Tables larger than this are left to libarchive unjudged; real ones are a small fraction.
constexpr std::uint64_t tableLimit = 64u << 20;

// Reads a big-endian number of up to 8 bytes: 00 1C gives 28.
std::uint64_t be(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether an element's attributes (the text between its name and its closing bracket)
// include one named "link", which is all libarchive looks at.
bool hasLinkAttribute(std::string_view attributes)
{
    std::size_t at = 0;
    while (at < attributes.size()) {
        while (at < attributes.size() && isSpace(attributes[at]))
            ++at;
        const std::size_t nameStart = at;
        while (at < attributes.size() && attributes[at] != '=' && !isSpace(attributes[at]) && attributes[at] != '/')
            ++at;
        const std::string_view name = attributes.substr(nameStart, at - nameStart);
        while (at < attributes.size() && isSpace(attributes[at]))
            ++at;
        if (at < attributes.size() && attributes[at] == '=') {
            ++at;
            while (at < attributes.size() && isSpace(attributes[at]))
                ++at;
            // A quoted value is skipped whole, so that note="link" does not pass for an attribute
            // named link.
            if (at < attributes.size() && (attributes[at] == '"' || attributes[at] == '\'')) {
                const std::size_t close = attributes.find(attributes[at], at + 1);
                at = close == std::string_view::npos ? attributes.size() : close + 1;
            }
            if (name == "link")
                return true;
        } else if (at == nameStart) {
            // Steps over a '/', as at the end of a self-closing tag; it is neither name nor space,
            // and the loop would stand still on it.
            ++at;
        }
    }
    return false;
}

// The table of contents inflated, or nothing when it cannot be (libarchive will say why).
std::string inflatedTable(const std::vector<std::uint8_t>& compressed, std::uint64_t expected)
{
    // Zeroed because inflateInit reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    // The caller has held both lengths to tableLimit, which bounds this allocation and lets the
    // sizes fit zlib's uInt.
    std::string text(static_cast<std::size_t>(expected), '\0');
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = text.size() - stream.avail_out;
    inflateEnd(&stream);
    // Z_BUF_ERROR means that the input ran out or the output filled before the stream ended; what
    // was produced by then is still scanned.
    if (result != Z_STREAM_END && result != Z_BUF_ERROR && result != Z_OK)
        return {};
    text.resize(produced);
    return text;
}

}  // namespace

// Counts belong to the innermost open file. With one link type in an outer file and one in a file
// nested in it, the stack is 1, 1 and nothing is found; a second in the outer file, after the
// nested one closes, makes its count 2 and returns true.
bool xarTableTextLinksLoop(std::string_view toc)
{
    // Link types met in each open <file>, innermost last.
    std::vector<int> links;
    std::size_t at = 0;
    while ((at = toc.find('<', at)) != std::string_view::npos) {
        // Comments and CDATA sections are passed over whole, since tags written inside them are
        // only text; one that is not closed ends the scan.
        if (toc.substr(at, 4) == "<!--") {
            const std::size_t end = toc.find("-->", at);
            at = end == std::string_view::npos ? toc.size() : end + 3;
            continue;
        }
        if (toc.substr(at, 9) == "<![CDATA[") {
            const std::size_t end = toc.find("]]>", at);
            at = end == std::string_view::npos ? toc.size() : end + 3;
            continue;
        }
        const std::size_t close = toc.find('>', at);
        // A tag cut off by the end of the text cannot be judged, so the scan stops there.
        if (close == std::string_view::npos)
            break;
        std::string_view tag = toc.substr(at + 1, close - at - 1);
        at = close + 1;
        if (tag.empty() || tag.front() == '?' || tag.front() == '!')
            continue;
        const bool closing = tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        std::size_t nameEnd = 0;
        while (nameEnd < tag.size() && !isSpace(tag[nameEnd]) && tag[nameEnd] != '/')
            ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd);
        if (name == "file") {
            // A self-closing file element has no closing tag to pop it, so it is not pushed; a
            // closing tag with no open file is ignored.
            if (closing && !links.empty())
                links.pop_back();
            else if (!closing && !selfClosing)
                links.push_back(0);
        } else if (name == "type" && !closing && !links.empty() && hasLinkAttribute(tag.substr(nameEnd))) {
            if (++links.back() > 1)
                return true;
        }
    }
    return false;
}

namespace {

bool fileTableLinksLoop(const std::filesystem::path& path)
{
    const std::optional<FileHandle> file = FileHandle::open(path);
    if (!file)
        return false;
    std::array<std::uint8_t, headerLength> header {};
    if (file->readAt(0, header.data(), header.size()) != header.size() || std::string_view(reinterpret_cast<const char*>(header.data()), 4) != "xar!")
        return false;
    // The table starts where the header says it ends, which need not be headerLength.
    const std::uint64_t tableStart = be(header.data() + 4, 2);
    const std::uint64_t compressedLength = be(header.data() + 8, 8);
    const std::uint64_t length = be(header.data() + 16, 8);
    const std::uint64_t fileSize = file->size();
    // Order matters: once tableStart is known to be within the file, the subtraction cannot wrap,
    // whereas adding two lengths taken from the file could. The limits hold before anything is
    // allocated.
    if (tableStart > fileSize || compressedLength > fileSize - tableStart || compressedLength > tableLimit || length > tableLimit)
        return false;
    std::vector<std::uint8_t> compressed(static_cast<std::size_t>(compressedLength));
    if (file->readAt(tableStart, compressed.data(), compressed.size()) != compressed.size())
        return false;
    return xarTableTextLinksLoop(inflatedTable(compressed, length));
}

}  // namespace

bool xarTableLinksLoop(const std::filesystem::path& path)
{
    // A pipe's bytes are libarchive's alone: reading them here would take them away.
    std::error_code error;
    // With an error code, a path that does not exist or cannot be queried gives false here instead
    // of an exception.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    try {
        return fileTableLinksLoop(path);
    } catch (const std::system_error&) {
        return false;  // libarchive reads the same file and reports what is wrong with it
    }
}

}  // namespace corvale
