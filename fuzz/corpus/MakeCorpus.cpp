// Writes the seed inputs of every fuzz target from the test builders, so that fuzzing starts
// from archives that get past the first checks and nothing is downloaded.
//   corvale-fuzz-corpus OUTPUT-FOLDER

#include "tests/support/CompressedStreams.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

using namespace corvale::test;
namespace fs = std::filesystem;

// libarchive stamps gzip headers, XAR tables of contents and ISO volumes with the time of
// writing. A smoke run must start from the same seeds every time to be repeatable, so this
// program's clock stands still: its time() stands in for the C library's, for libarchive too.
extern "C" std::time_t time(std::time_t* out) noexcept
{
    constexpr std::time_t seedTime = 1700000000;
    // Callers may pass null and take just the return value; both ways must give the same second.
    if (out)
        *out = seedTime;
    return seedTime;
}

namespace {

// Set once by main before the first seed is written; seed builds each path from it.
fs::path output;

void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    // Both names go into the path as they are, so a name must be unique within its target.
    // Prefixes such as "builder-" and suffixes such as "-hostile" keep the groups apart.
    const fs::path folder = output / target;
    // Succeeds when the folder is already there, so each seed can ask for it without keeping
    // track.
    fs::create_directories(folder);
    writeFile(folder / name, bytes);
}

// ---- ZIP ------------------------------------------------------------------------------

std::vector<std::pair<std::string, ZipBuilder>> zipArchives()
{
    // Hands out builders instead of finished bytes, since main and libArchiveSeeds each call
    // build() and put their own choice bytes in front.
    std::vector<std::pair<std::string, ZipBuilder>> archives;
    // Each lambda finishes with one member's reference before it adds the next member, so nothing
    // relies on a reference outliving a later add.
    const auto add = [&](const std::string& name, const std::function<void(ZipBuilder&)>& make) {
        ZipBuilder builder;
        make(builder);
        archives.emplace_back(name, std::move(builder));
    };
    add("empty", [](ZipBuilder&) {});
    add("stored", [](ZipBuilder& z) {
        z.add("hello.txt", "hello, world\n");
        z.add("empty.txt", "");
    });
    add("deflated", [](ZipBuilder& z) {
        z.addDirectory("docs/");
        // The third argument is the ZIP compression method: 8 is deflate, and 12, further down, is
        // bzip2.
        z.add("docs/readme.txt", std::string(3000, 'r'), 8);
        z.add("docs/sub/notes.md", "# notes\nline\n", 8);
    });
    add("zip64", [](ZipBuilder& z) {
        z.zip64 = true;
        ZipMember& big = z.add("big.bin", std::string(100, 'b'));
        // In ZIP, 0xFFFFFFFF in a 32-bit field means that the real value is in the ZIP64 extra
        // field, which lists them in a fixed order: uncompressed size, compressed size, header
        // offset. This stored member has 100 bytes and comes first, hence {100, 100, 0}.
        big.uncompressedSizeField = 0xFFFFFFFF;
        big.compressedSizeField = 0xFFFFFFFF;
        big.localHeaderOffsetField = 0xFFFFFFFF;
        big.centralExtra = zip64Extra({100, 100, 0});
    });
    add("extras", [](ZipBuilder& z) {
        ZipMember& unicode = z.add("caf\x82.txt", "coffee");
        // 0x82 is é in code page 437, the old encoding of ZIP names, and the extra field gives the
        // same name in UTF-8. A reader that ignores the extra must decode the old byte to arrive
        // at the same name.
        unicode.centralExtra = unicodePathExtra("caf\xc3\xa9.txt") + extendedTimestampExtra(1700000000);
        ZipMember& dos = z.add("DOSDIR\\", "");
        // Host system 0 is MS-DOS, where attribute 0x10 marks a folder. The name ends in a
        // backslash, not in the slash that ZIP uses for folders.
        dos.hostSystem = 0;
        dos.externalAttributes = 0x10;
        // The comment holds the signature of the end record, so a search backwards from the end of
        // the file meets this false one before the real one.
        z.archiveComment = "comment PK\x05\x06 inside";
    });
    add("links-and-methods", [](ZipBuilder& z) {
        // Octal 0120777 is a symbolic link with full permissions, and the member's content is the
        // link's target. The next member then lies below that link.
        z.add("link", "target/file").unixMode(0120777);
        z.add("link/through.txt", "through the link");
        ZipMember& locked = z.add("secret.txt", "xxxxxxxx");
        // Bit 0 of the ZIP flags says that the member is encrypted; the payload is plain filler.
        locked.flags = 1;
        z.add("bzip2.bin", "BZh9", 12);
        z.add("../escape.txt", "up");
        z.add("/absolute.txt", "abs");
        z.add("__MACOSX/._x", "fork");
        z.add("dir/.DS_Store", "ds");
        // Three claims on one path: a file, a second file of the same name with another method,
        // and a member that needs that file to be a folder.
        z.add("dup.txt", "first");
        z.add("dup.txt", "second", 8);
        z.add("dup.txt/child", "under a file");
    });
    add("damaged", [](ZipBuilder& z) {
        ZipMember& cut = z.add("cut.bin", std::string(5000, 'c'), 8);
        // Keeps the first ten bytes of the deflate stream, so the data breaks off early.
        cut.payload = deflateRaw(std::string(5000, 'c')).substr(0, 10);
        ZipMember& lying = z.add("lying.bin", std::string(20000, 'z'), 8);
        // The field promises 10 bytes while the stream inflates to 20000, so a reader that trusts
        // it for its buffer or its limit is put to the test.
        lying.uncompressedSizeField = 10;
        z.add("prefixed.txt", "ok").localName = "other-name-in-local-header";
        z.directoryGarbage = "garbage";
        // The end record counts nine members where the directory lists three.
        z.endCount = 9;
    });
    add("sfx", [](ZipBuilder& z) {
        // Script text before the archive and a tail after it, as in a self-extracting file: the
        // ZIP records neither start nor end the file.
        z.prefix = "#!/bin/sh\nexit 0\n";
        z.add("a.txt", "a");
        z.trailingGarbage = "tail";
    });
    return archives;
}

// ---- libarchive ---------------------------------------------------------------------

std::vector<ArchiveMember> sampleMembers()
{
    ArchiveMember sparse = ArchiveMember::file("sparse.bin", std::string(1000, '\0') + "data" + std::string(3000, '\0'));
    // Offset and length of the real data. The file is 1000 + 4 + 3000 = 4004 bytes long, and the
    // region covers just "data"; the zeros around it are holes.
    sparse.sparseRegions = {{1000, 4}};
    return {
        ArchiveMember::directory("folder", 1600000000),
        ArchiveMember::file("folder/a.txt", "alpha\n", 1600000000),
        ArchiveMember::file("folder/b.txt", std::string(2000, 'b')),
        ArchiveMember::file("caf\xc3\xa9/\xe2\x82\xac.txt", "euro"),
        ArchiveMember::symlink("folder/link", "../outside"),
        ArchiveMember::file("folder/link/through.txt", "through"),
        sparse,
    };
}

std::vector<ArchiveMember> hostileMembers()
{
    // The link "up" comes before "up/etc/x", so a reader that works in order meets the link first
    // and then a file whose path leads through it.
    return {
        ArchiveMember::file("../escape.txt", "up"),
        ArchiveMember::file("/absolute.txt", "abs"),
        ArchiveMember::symlink("up", "/"),
        ArchiveMember::file("up/etc/x", "through"),
        ArchiveMember::file("a\\b\\c.txt", "backslashes"),
        ArchiveMember::file("__MACOSX/._a", "fork"),
        ArchiveMember::file("x/./y/../z.txt", "dots"),
    };
}

struct LibArchiveSeed {
    std::string name;
    int nameIndex;  // into the fuzz targets' list of input names
    std::string format, filter;
    // A bare compressed stream, which holds one file and no list of members.
    bool raw;
};

void libArchiveSeeds()
{
    ScratchFolder scratch;
    // The index must follow the order of archiveNames(): 1 is input.tar.gz, 9 is input.iso.
    // Formats with no fitting name there use 0, input.tar, and "tgz-xz" puts an xz stream under
    // input.tgz, so that name and content disagree.
    const std::vector<LibArchiveSeed> seeds = {
        {"ustar", 0, "ustar", "", false},     {"gnutar", 0, "gnutar", "", false}, {"pax", 0, "pax", "", false},
        {"tar-gz", 1, "pax", "gzip", false},  {"tgz-xz", 3, "pax", "xz", false},  {"tar-bz2", 0, "pax", "bzip2", false},
        {"cpio", 10, "cpio", "", false},      {"iso", 9, "iso9660", "", false},   {"7z", 5, "7zip", "", false},
        {"zip", 4, "zip", "", false},         {"raw-gz", 2, "raw", "gzip", true}, {"raw-xz", 7, "raw", "xz", true},
        {"raw-bz2", 8, "raw", "bzip2", true}, {"raw-lzma", 11, "raw", "lzma", true}, {"raw-z", 12, "raw", "compress", true},
        {"shar", 0, "shar", "", false},       {"xar", 0, "xar", "", false},       {"ar", 0, "arbsd", "", false},
    };
    for (const LibArchiveSeed& s : seeds) {
        for (const bool hostile : {false, true}) {
            // A raw stream has no member paths, so a hostile variant would have nothing to show.
            if (s.raw && hostile)
                continue;
            std::vector<ArchiveMember> members = s.raw ? std::vector<ArchiveMember>{ArchiveMember::file("notes.txt", std::string(500, 'n') + "end\n")}
                                                       : hostile ? hostileMembers() : sampleMembers();
            // The same path serves every round; its bytes are read back before the next round
            // writes there.
            const fs::path file = scratch / "archive";
            try {
                writeArchive(file, s.format, s.filter, members);
            } catch (const std::exception& error) {
                // Some formats refuse some members (a sparse file, a link); fewer will do.
                std::vector<ArchiveMember> plain;
                for (ArchiveMember& member : members) {
                    // Folders, links and sparse files are dropped. Of sampleMembers this leaves
                    // four files, among them folder/link/through.txt, now without the link it ran
                    // through.
                    if (member.kind == ArchiveMember::Kind::file && member.sparseRegions.empty())
                        plain.push_back(member);
                }
                try {
                    writeArchive(file, s.format, s.filter, plain);
                } catch (const std::exception&) {
                    // Reports the first failure, the one for the full set of members. The continue
                    // skips this variant alone; the other variant of the same format still gets
                    // its turn.
                    std::cerr << "skipping " << s.name << ": " << error.what() << "\n";
                    continue;
                }
            }
            const std::string bytes = readFile(file);
            const std::string name = s.name + (hostile ? "-hostile" : "");
            const char index = static_cast<char>(s.nameIndex);
            // One byte, the name index, goes in front of the archive for the list and entry
            // targets; the writer target gets a second one, its choice.
            seed("libarchive_list_fuzzer", name, index + bytes);
            seed("libarchive_entry_fuzzer", name, index + bytes);
            // Gives names ending in -0, -1, -7 and -9. The index is made a string first because
            // adding two chars would sum them as numbers instead of joining two bytes.
            for (const char choice : {'\x00', '\x01', '\x07', '\x09'})
                seed("libarchive_writer_fuzzer", name + "-" + std::to_string(int(choice)), std::string(1, index) + choice + bytes);
        }
    }
    // ZIP files made by our own builder, through libarchive's ZIP reader.
    for (const auto& [name, builder] : zipArchives()) {
        // Byte 4 picks input.zip from the name list; the writer seed adds choice 1.
        seed("libarchive_list_fuzzer", "builder-" + name, '\x04' + builder.build());
        seed("libarchive_writer_fuzzer", "builder-" + name, std::string("\x04\x01", 2) + builder.build());
    }
}

// Streams as other programs shape them, for the decoders in front of libarchive: gzip in
// several members, xz in blocks that record their sizes and in several streams, Zstandard
// in several frames.
void streamSeeds()
{
    ScratchFolder scratch;
    const fs::path tar = scratch / "plain.tar";
    writeArchive(tar, "pax", "", sampleMembers());
    // The uncompressed tar is made once, so that each tar seed below wraps the same bytes.
    const std::string plain = readFile(tar);
    const std::string note = std::string(3000, 'n') + "end\n";
    // The first gzip cut, at 200, falls inside the first 512-byte tar header, so a decoder must
    // join members to read even that. The four zero bytes after the xz streams are stream padding,
    // which the format allows in multiples of four.
    const struct {
        const char* name;
        char index;
        std::string bytes;
    } seeds[] = {
        {"tar-gz-members", 1, gzipMembers(plain, {200, plain.size() / 2})},
        {"tar-xz-blocks", 3, xzStreams(plain, {}, 4096)},
        {"tar-xz-streams", 3, xzStreams(plain, {plain.size() / 2}) + std::string(4, '\0')},
        {"tar-zst-frames", 0, zstdFrames(plain, {plain.size() / 3})},
        {"raw-gz-members", 2, gzipMembers(note, {10}, {{1700000000, "notes.txt"}, {1700000060, ""}})},
        {"raw-xz-blocks", 7, xzStreams(note, {}, 1024)},
    };
    for (const auto& s : seeds) {
        seed("libarchive_list_fuzzer", s.name, s.index + s.bytes);
        seed("libarchive_entry_fuzzer", s.name, s.index + s.bytes);
        // Appending a char keeps the zero byte; a plain string literal would end at it.
        seed("libarchive_writer_fuzzer", std::string(s.name) + "-0", std::string(1, s.index) + '\x00' + s.bytes);
    }
}

// ---- Texts and listings --------------------------------------------------------------

void textSeeds()
{
    // Near misses stand beside the usual messages: sizes the wrong way round, a number too large
    // for 64 bits, "badheader" in one word, and an empty text.
    const std::vector<std::string> texts = {
        "Truncated input file (needed 2048 bytes, only 1024 available)",
        "needed 10 bytes, only 20 available",
        "needed 99999999999999999999 bytes, only 1 available",
        "Unrecognized archive format",
        "Passphrase required for this entry",
        "Damaged tar archive",
        "Invalid central directory signature",
        "ZIP bad CRC",
        "Bad header checksum",
        "badheader",
        "Premature end of gzip stream",
        "Unsupported ZIP compression method (invalid)",
        "Encrypted file is unsupported",
        "Can't open file",
        "",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        seed("classify_message_fuzzer", "text-" + std::to_string(i), texts[i]);

    // The tree target decodes its listing from the bytes; a few spread-out inputs start it
    // off with several entries each.
    std::mt19937 random(2024);
    // Sizes run from 64 to 512 bytes in steps of 64. The generator has a fixed start and carries
    // on from one input to the next, so the inputs differ from each other but not between runs.
    for (int i = 0; i < 8; ++i) {
        std::string bytes(64 + 64 * i, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        seed("build_tree_fuzzer", "random-" + std::to_string(i), bytes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: corvale-fuzz-corpus OUTPUT-FOLDER\n";
        return 2;
    }
    // Must come before any of the seed functions, which all write below this folder.
    output = argv[1];
    for (const auto& [name, builder] : zipArchives()) {
        const std::string bytes = builder.build();
        seed("zip_directory_fuzzer", name, bytes);
        seed("zip_entry_fuzzer", name, bytes);
        // Choices 0, 1, 11 and 31 go in front as one byte; the directory and entry targets get the
        // bare archive.
        for (const char choice : {'\x00', '\x01', '\x0B', '\x1F'})
            seed("zip_writer_fuzzer", name + "-" + std::to_string(int(choice)), choice + bytes);
    }
    libArchiveSeeds();
    streamSeeds();
    textSeeds();
    return 0;
}
