#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::test {

// zlib-wrapped DEFLATE, the form XAR's "application/x-gzip" encoding stores.
std::string zlibCompressed(std::string_view data);

// One top-level file of a XAR archive. `stored` goes into the heap as given and the table of
// contents claims `stored.size()` bytes for it, so a test can store more than the encoded
// data.
struct XarMember {
    std::string name;
    std::string stored;
    std::uint64_t size = 0;  // the extracted size the table of contents gives
    std::string type = "<type>file</type>";  // the file's type elements, as XML

    // A sound member: its text, zlib-compressed.
    static XarMember compressed(std::string name, std::string_view text)
    {
        return {std::move(name), zlibCompressed(text), text.size(), "<type>file</type>"};
    }
    // A member whose zlib stream ends three bytes before its stored length. libarchive 3.6.2
    // answers it with its text, then with empty blocks for ever.
    static XarMember stalled(std::string name, std::string_view text)
    {
        return {std::move(name), zlibCompressed(text) + "end", text.size(), "<type>file</type>"};
    }
};

// A whole XAR archive: header, compressed table of contents (no checksums), heap.
std::string xarArchive(const std::vector<XarMember>& members);

}  // namespace corvale::test
