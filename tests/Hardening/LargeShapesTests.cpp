// Archives of extreme shapes and streams that never end: a path 100,000 folders deep, a
// million entries in one folder, and endless compressed input that only a CancellationFlag
// can stop. Nothing may overflow the stack, take quadratic time or run for ever.

#include "tests/Hardening/HostileFixtures.h"

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/TreeListing.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/UniqueDestination.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/TarBlocks.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace corvale::test {
namespace {

constexpr int depth = 100000;

std::string deepPath(int components, const std::string& leaf)
{
    std::string path;
    path.reserve(static_cast<std::size_t>(components) * 2 + leaf.size());
    for (int i = 1; i < components; ++i)
        path += "d/";
    return path + leaf;
}

TEST(DeepPath, TreeOfAHundredThousandFolders)
{
    std::vector<ArchiveEntry> entries(2);
    entries[0].path = deepPath(depth, "leaf.txt");
    entries[0].uncompressedSize = 7;
    entries[1].path = deepPath(depth / 2, "middle.txt");
    const NodeRef root = buildTree(std::move(entries));
    EXPECT_EQ(root->fileCount(), 2);
    EXPECT_EQ(root->folderCount(), depth - 1);
    EXPECT_EQ(root->totalSize(), 7u);

    const ArchiveNode* node = root.get();
    while (!node->children().empty())
        node = node->children().front();
    EXPECT_EQ(node->name(), "leaf.txt");
    EXPECT_EQ(pathComponents(node->itemPath()).size(), static_cast<std::size_t>(depth));
    EXPECT_THAT(treeListingText(*root), ::testing::HasSubstr("leaf.txt"));
}

// The same depth in a pax archive, which stores paths of any length: listed, read, and
// refused by the file system on extraction without anything written outside or left half.
TEST(DeepPath, PaxArchiveOfAHundredThousandFolders)
{
    ScratchFolder work;
    const std::filesystem::path archive = work / "deep.tar";
    writeArchive(archive, ArchiveLayout::pax, {ArchiveMember::file(deepPath(depth, "leaf.txt"), "deep"), ArchiveMember::file("shallow.txt", "shallow")});

    const std::vector<ArchiveEntry> entries = listArchive(archive, ArchiveFormat::of(archive));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(pathComponents(entries[0].path).size(), static_cast<std::size_t>(depth));
    const std::vector<std::uint8_t> bytes = readArchiveEntry(entries[0].path, archive, previewSizeLimit);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "deep");

    // (The tool is left out: it walks down folder by folder and does write all 100,000 of
    // them, which is its own business and takes minutes to clean up.)
    GuardedFolders folders;
    const std::exception_ptr error = extractWith(Engine::libArchiveWriter, archive, folders.chosen(), {"d", "shallow.txt"});
    EXPECT_THAT(describe(error), ::testing::StartsWith("system_error")) << "a path longer than the file system allows was written";
    folders.expectNothingElseTouched();
    folders.expectOnlyFilesAndFolders();
}

// Through the ZIP writer: 3,000 folders make a path longer than the system's limit (the
// writer refuses at the limit, so more depth only makes the test slower).
TEST(DeepPath, ZipWriterRefusesWhatTheFileSystemCannotHold)
{
    ScratchFolder work;
    ZipBuilder builder;
    builder.add(deepPath(3000, "leaf.txt"), "deep");
    const std::filesystem::path archive = builder.write(work / "deep.zip");
    GuardedFolders folders;
    const std::exception_ptr error = extractWith(Engine::zipWriter, archive, folders.chosen(), {"d"});
    EXPECT_THAT(describe(error), ::testing::StartsWith("system_error"));
    folders.expectNothingElseTouched();
    folders.expectOnlyFilesAndFolders();
}

// The walks that check and clean up after the deep cases hold no descriptor per level: the
// usual limit of 1024 is well below the depth the ZIP writer reaches. Here the limit is 64
// and the tree 300 deep, with a read-only folder on the way and a link that must not be
// followed out of it.
TEST(DeepPath, FixturesWalkAndRemoveBelowTheDescriptorLimit)
{
    ScratchFolder work;
    writeFile(work / "outside.txt", "stays");
    const std::filesystem::path tree = work / "tree";
    std::filesystem::create_directories(tree / deepPath(300, "bottom"));
    writeFile(tree / deepPath(300, "bottom/leaf.txt"), "leaf");
    std::filesystem::create_symlink(work / "outside.txt", tree / deepPath(150, "link"));
    std::filesystem::permissions(tree / deepPath(100, "d"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::map<std::string, std::string> state;
    std::string failure;
    try {
        state = treeState(tree);
        removeTree(tree);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(failure, "");
    EXPECT_EQ(state.size(), 302u);  // 299 folders d, bottom, leaf.txt, link
    EXPECT_THAT(state[deepPath(300, "bottom/leaf.txt")], ::testing::EndsWith(" leaf"));
    EXPECT_THAT(state[deepPath(150, "link")], ::testing::EndsWith(" -> " + (work / "outside.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree)));
    EXPECT_EQ(readFile(work / "outside.txt"), "stays");
}

// A million entries in one folder, listed from a directory built by hand (every header
// points at the one local header there is) and turned into a tree.
TEST(MillionEntries, OneFolder)
{
    constexpr std::uint32_t count = 1000000;
    std::string file = le32(0x04034b50) + std::string(22, '\0') + le16(1) + le16(0) + "x";
    std::string directory;
    directory.reserve(static_cast<std::size_t>(count) * 62);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = "big/f" + std::to_string(i);
        directory += le32(0x02014b50) + std::string(24, '\0') + le16(static_cast<std::uint16_t>(name.size())) + std::string(16, '\0') + name;
    }
    const auto offset = static_cast<std::uint32_t>(file.size());
    file += directory + le32(0x06054b50) + le16(0) + le16(0) + le16(0xFFFF) + le16(0xFFFF) + le32(static_cast<std::uint32_t>(directory.size())) + le32(offset) + le16(0);
    directory = {};
    ScratchFolder work;
    writeFile(work / "million.zip", file);
    file = {};

    std::vector<ArchiveEntry> entries = readZipDirectory(work / "million.zip");
    ASSERT_EQ(entries.size(), count);
    const NodeRef root = buildTree(std::move(entries));
    ASSERT_EQ(root->children().size(), 1u);
    const ArchiveNode* big = root->children().front();
    EXPECT_EQ(big->children().size(), count);
    EXPECT_EQ(big->fileCount(), static_cast<std::int64_t>(count));
    for (const std::uint32_t i : {0u, 1u, 499999u, 999999u})
        EXPECT_EQ(big->child("f" + std::to_string(i)), big->children()[i]);
    EXPECT_EQ(big->child("f1000000"), nullptr);
}

// ---- Streams that never end -----------------------------------------------------------

// A gzip file far longer than any test could read: one member of 64 MiB of zeros, repeated,
// which gzip readers take as one stream of 64 GiB (after `header`, when one is given). Only
// the flag can end a read of it within the test's time.
std::string gzipMember(const std::string& data)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void writeNearlyEndlessGzip(const std::filesystem::path& path, const std::string& header = {})
{
    const std::string zeros = gzipMember(std::string(64u << 20, '\0'));
    std::string file = header.empty() ? std::string() : gzipMember(header);
    for (int i = 0; i < 1024; ++i)
        file += zeros;
    writeFile(path, file);
}

// Sets the flag from another thread a little after the read has begun; the stream is long
// enough that the read cannot have ended by then.
class CancelSoon {
public:
    explicit CancelSoon(CancellationFlag& flag)
        : thread_([&flag] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              flag.cancel();
          })
    {
    }
    ~CancelSoon() { thread_.join(); }

private:
    std::thread thread_;
};

// A ustar header for one member that declares 8 GiB, to be followed by zeros for ever.
std::string hugeTarHeader() { return ustarHeader("huge.bin", 077777777777ull, '0'); }

template <typename Read>
void expectCancelled(Read&& read)
{
    try {
        read();
        FAIL() << "an endless stream came to an end";
    } catch (const LibArchiveError& error) {
        EXPECT_EQ(error.code(), LibArchiveError::Code::cancelled) << error.raw();
    }
}

TEST(EndlessStream, ReadsOfACompressedStreamStopOnCancel)
{
    ScratchFolder work;
    const std::filesystem::path single = work / "endless.bin.gz";
    const std::filesystem::path tar = work / "endless.tar.gz";
    writeNearlyEndlessGzip(single);
    writeNearlyEndlessGzip(tar, hugeTarHeader());
    const struct {
        const char* name;
        std::function<void(const CancellationFlag*)> read;
    } cases[] = {
        {"list a single compressed file", [&](const CancellationFlag* flag) { listArchive(single, ArchiveFormat::of(single), flag); }},
        {"list a compressed tar", [&](const CancellationFlag* flag) { listArchive(tar, ArchiveFormat::of(tar), flag); }},
        {"read a member", [&](const CancellationFlag* flag) { readArchiveEntry("endless.bin", single, UINT64_MAX, flag); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancellationFlag flag;
        CancelSoon cancel(flag);
        expectCancelled([&] { c.read(&flag); });
    }
}

TEST(EndlessStream, StreamedMemberStopsOnCancel)
{
    ScratchFolder work;
    const std::filesystem::path single = work / "endless.bin.gz";
    writeNearlyEndlessGzip(single);
    CancellationFlag flag;
    std::uint64_t delivered = 0;
    expectCancelled([&] {
        streamArchiveEntry("endless.bin", single, [&](std::span<const std::uint8_t> chunk) {
            delivered += chunk.size();
            if (delivered > (256u << 20))
                flag.cancel();
        }, &flag);
    });
    EXPECT_GT(delivered, 256u << 20);
    EXPECT_LT(delivered, 257u << 20) << "the flag is polled before every block";
}

}  // namespace
}  // namespace corvale::test
