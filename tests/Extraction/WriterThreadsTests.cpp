#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/DecodedStream.h"
#include "ArchiveCore/ParallelWork.h"
#include "Extraction/LibArchiveExtraction.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/support/CompressedStreams.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace corvale;
using namespace corvale::test;

namespace {

constexpr std::int64_t someTime = 1700000000;

// How a run reads and writes: libarchive's own filters and one thread, as before the
// decoders and the writer threads, or ours with threads.
struct RunSetup {
    const char* name;
    bool decoders;
    std::size_t threads;
};
constexpr RunSetup setups[] = {{"libarchive, one thread", false, 1}, {"our decoders, one thread", true, 1}, {"our decoders, four threads", true, 4}};

class SetupFor {
public:
    explicit SetupFor(const RunSetup& setup)
    {
        DecodedStream::setEnabled(setup.decoders);
        setParallelThreadCount(setup.threads);
    }
    ~SetupFor()
    {
        DecodedStream::setEnabled(true);
        setParallelThreadCount(0);
    }
};

struct Result {
    FolderSnapshot tree;
    std::string outcome;
    friend bool operator==(const Result&, const Result&) = default;
    friend void PrintTo(const Result& result, std::ostream* out)
    {
        *out << result.outcome << ", " << result.tree.size() << " items:";
        for (const auto& [path, item] : result.tree)
            *out << "\n  " << path << " " << item;
    }
};

Result extractWith(const RunSetup& setup, const std::filesystem::path& archive, const std::vector<std::string>& items, rlim_t sizeLimit)
{
    SetupFor scope(setup);
    ScratchFolder out;
    Result result;
    try {
        FileSizeLimit limit(sizeLimit);
        const std::int64_t skipped = extractWithLibArchive(items, archive, out.path(), std::nullopt,
                                                           [&](const std::string& name, bool) { return out.path() / name; });
        result.outcome = "skipped " + std::to_string(skipped);
    } catch (const LibArchiveError& error) {
        result.outcome = "failed: " + error.raw();
    } catch (const std::system_error& error) {
        result.outcome = std::string("file error: ") + error.code().message();
    }
    result.tree = snapshotOf(out.path());
    // A folder that no entry records is dated when it was made.
    for (auto& [path, item] : result.tree) {
        if (item.kind == 'd')
            item.mtime = 0;
    }
    return result;
}

// Many small files, so that several are on their way at once, with what makes a writer wait
// in between: folders, links, a path twice, a large file.
std::vector<ArchiveMember> manyMembers()
{
    std::vector<ArchiveMember> members;
    for (int folder = 0; folder < 6; ++folder) {
        const std::string name = "set" + std::to_string(folder);
        members.push_back(ArchiveMember::directory(name, someTime + folder));
        for (int file = 0; file < 40; ++file)
            members.push_back(ArchiveMember::file(name + "/f" + std::to_string(file), textLikeBytes(1000 + 700 * (file * 7 % 40), folder * 100 + file), someTime));
        members.push_back(ArchiveMember::symlink(name + "/link", "f1", someTime));
    }
    members.push_back(ArchiveMember::file("set1/f3", "the same path again\n", someTime + 9));
    members.push_back(ArchiveMember::file("big.bin", textLikeBytes(3 << 20, 77), someTime));
    return members;
}

// Files too large to hold, which go to the writers in pieces, between small files and the
// symbolic links to them, with a link and a file where a file already went.
std::vector<ArchiveMember> largeMembers()
{
    std::vector<ArchiveMember> members{ArchiveMember::directory("big", someTime)};
    for (int i = 0; i < 6; ++i) {
        const std::string index = std::to_string(i);
        members.push_back(ArchiveMember::file("big/s" + index, textLikeBytes(5000, i), someTime + i));
        members.push_back(ArchiveMember::file("big/L" + index, textLikeBytes((1u << 20) + 300000u * static_cast<unsigned>(i) + 17u, 50 + i), someTime + i));
        members.push_back(ArchiveMember::symlink("big/L" + index + ".link", "L" + index, someTime));
    }
    members.push_back(ArchiveMember::symlink("big/s0", "L0", someTime));
    members.push_back(ArchiveMember::file("big/L2", "a small file where a large one went\n", someTime + 9));
    members.push_back(ArchiveMember::file("after/last", textLikeBytes(3000, 99), someTime));
    return members;
}

}  // namespace

// Every archive comes out the same whichever decoder reads it and however many threads write,
// also when it fails part-way: a member written after the failure would not be there.
TEST(WriterThreads, OneThreadOrManyLeaveTheSameTree)
{
    ScratchFolder work;
    const std::filesystem::path tar = work / "plain.tar";
    writeArchive(tar, "pax", "", manyMembers());
    const std::string plain = readFile(tar);
    // A folder where a later file must go: the file is left out, as one thread leaves it.
    std::vector<ArchiveMember> clash = manyMembers();
    clash.insert(clash.begin() + 60, ArchiveMember::file("set1/f20/inner", "x"));
    writeArchive(work / "clash.tar", "pax", "", clash);
    const std::string gz = gzipMembers(plain);
    const std::string xz = xzStreams(plain, {}, 256 << 10);
    writeArchive(work / "large.tar", "pax", "", largeMembers());
    const std::string largeGz = gzipMembers(readFile(work / "large.tar"));
    const std::string largeXz = xzStreams(readFile(work / "large.tar"), {}, 1 << 20);
    const struct {
        const char* name;
        std::string fileName;
        std::string bytes;
        std::vector<std::string> items;
        rlim_t sizeLimit = 0;
    } rows[] = {
        {"whole tar.gz", "a.tar.gz", gz, {}},
        {"selected items of a tar.xz", "a.tar.xz", xz, {"set2", "set4/f7", "big.bin"}},
        {"tar.zst", "a.tar.zst", zstdFrames(plain, {100000}), {}},
        {"a folder where a later file goes", "clash.tar.gz", gzipMembers(readFile(work / "clash.tar")), {}},
        {"gzip cut part-way", "cut.tar.gz", gz.substr(0, gz.size() / 2), {}},
        {"xz damaged part-way", "bad.tar.xz", xz.substr(0, xz.size() / 3) + "damage" + xz.substr(xz.size() / 3 + 6), {}},
        // The first file over 20,000 bytes fails; smaller ones after it may already be written
        // by other threads, and go again.
        {"a write fails part-way", "a.tar.gz", gz, {}, 20000},
        {"a write fails part-way in selected items", "a.tar.xz", xz, {"set3", "set5"}, 20000},
        {"large files", "large.tar.gz", largeGz, {}},
        {"selected large files", "large.tar.xz", largeXz, {"big/L3", "big/s4", "big/L2"}},
        {"gzip cut inside a large file", "large-cut.tar.gz", largeGz.substr(0, largeGz.size() * 11 / 20), {}},
        {"xz damaged inside a large file", "large-bad.tar.xz", largeXz.substr(0, largeXz.size() / 2) + "damage" + largeXz.substr(largeXz.size() / 2 + 6), {}},
        // A large file fails part-way while small files and links after it are on their way.
        {"a write fails inside a large file", "large.tar.gz", largeGz, {}, 1600000},
        // A small file fails while a large one after it goes over in pieces.
        {"a small write fails before a large file", "large.tar.gz", largeGz, {}, 4000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path archive = work / row.fileName;
        writeFile(archive, row.bytes);
        const Result reference = extractWith(setups[0], archive, row.items, row.sizeLimit);
        EXPECT_FALSE(reference.tree.empty());
        for (const RunSetup& setup : setups) {
            SCOPED_TRACE(setup.name);
            EXPECT_EQ(extractWith(setup, archive, row.items, row.sizeLimit), reference);
        }
    }
}
