// How much memory the readers take, measured by a counting global allocator (which is why
// these tests have a program of their own): a member is read through two 256 KiB buffers
// whatever its size, a tree costs in proportion to its listing, and forged counts and sizes
// buy nothing.

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* allocate(std::size_t size, std::size_t alignment)
{
    void* pointer = alignment <= alignof(std::max_align_t) ? std::malloc(size ? size : 1) : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (!pointer)
        throw std::bad_alloc();
    const std::int64_t now = liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(pointer))) + static_cast<std::int64_t>(malloc_usable_size(pointer));
    std::int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return pointer;
}

void release(void* pointer) noexcept
{
    if (!pointer)
        return;
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)));
    std::free(pointer);
}

// The most memory held through operator new at any moment while `work` ran, above what was
// held when it started.
template <typename Work>
std::int64_t peakDuring(Work&& work)
{
    const std::int64_t start = liveBytes.load();
    peakBytes.store(start);
    work();
    return peakBytes.load() - start;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }

namespace corvale::test {
namespace {

constexpr std::int64_t twoBuffers = 2 * static_cast<std::int64_t>(zipChunkSize);
// Path strings, the sink's wrapper and the like.
constexpr std::int64_t slack = 16 * 1024;

std::string mixed(std::size_t size)
{
    std::string out(size, '\0');
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        out[i] = static_cast<char>("abcdefgh \n"[(state >> 16) % 10]);
    }
    return out;
}

struct MemberCase {
    const char* name;
    std::size_t size;
    std::uint16_t method;
};

class MemberMemory : public ::testing::TestWithParam<MemberCase> {};

// Streaming costs the same two buffers for a small member and for a large one.
TEST_P(MemberMemory, TwoBuffersWhateverTheSize)
{
    const MemberCase& member = GetParam();
    ScratchFolder scratch;
    std::filesystem::path path;
    std::vector<ArchiveEntry> entries;
    {
        ZipBuilder builder;
        builder.add("member.bin", mixed(member.size), member.method);
        path = builder.write(scratch / "member.zip");
        entries = readZipDirectory(path);
    }
    std::uint64_t delivered = 0;
    const std::int64_t peak = peakDuring([&] { streamZipEntry(entries[0], path, [&](std::span<const std::uint8_t> chunk) { delivered += chunk.size(); }); });
    EXPECT_EQ(delivered, member.size);
    EXPECT_LE(peak, twoBuffers + slack) << member.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MemberMemory,
                         ::testing::Values(MemberCase{"StoredSmall", 300000, 0}, MemberCase{"StoredLarge", 24u << 20, 0},
                                           MemberCase{"DeflatedSmall", 300000, 8}, MemberCase{"DeflatedLarge", 24u << 20, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory that declares 50 MB for a member of a few bytes: readZipEntry reserves what the
// data could deliver, not what the directory claims.
TEST(MemberMemoryForged, DeclaredSizeBuysNothing)
{
    ScratchFolder scratch;
    ZipBuilder builder;
    builder.add("liar.txt", "tiny").uncompressedSizeField = 50000000;
    const std::filesystem::path path = builder.write(scratch / "liar.zip");
    const std::vector<ArchiveEntry> entries = readZipDirectory(path);
    std::vector<std::uint8_t> bytes;
    const std::int64_t peak = peakDuring([&] { bytes = readZipEntry(entries[0], path, previewSizeLimit); });
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "tiny");
    EXPECT_LE(peak, twoBuffers + slack);
}

// Forged entry counts: the listing reserves what the directory can hold, not what it claims.
TEST(ListingMemoryForged, CountsBuyNothing)
{
    ScratchFolder scratch;
    for (const bool zip64 : {false, true}) {
        ZipBuilder builder;
        builder.add("only.txt", "one");
        builder.zip64 = zip64;
        if (zip64)
            builder.zip64Count = UINT64_MAX;
        else
            builder.endCount = 0xFFFE;
        const std::filesystem::path path = builder.write(scratch / "count.zip");
        std::vector<ArchiveEntry> entries;
        const std::int64_t peak = peakDuring([&] { entries = readZipDirectory(path); });
        EXPECT_EQ(entries.size(), 1u);
        EXPECT_LE(peak, 128 * 1024) << (zip64 ? "ZIP64 count" : "16-bit count");  // the 64 KiB tail and one entry
    }
}

// Bytes of tree per component of the listing, above the entries themselves, which the tree
// takes over without copying.
constexpr std::int64_t bytesPerComponent = 400;

std::int64_t treePeak(std::vector<corvale::ArchiveEntry> entries)
{
    NodeRef root;
    return peakDuring([&] { root = buildTree(std::move(entries)); });
}

TEST(TreeMemory, InProportionToTheListing)
{
    for (const std::size_t count : {20000u, 200000u}) {
        std::vector<ArchiveEntry> flat(count);
        for (std::size_t i = 0; i < count; ++i)
            flat[i].path = "folder/file" + std::to_string(i) + ".txt";
        const std::int64_t peak = treePeak(std::move(flat));
        EXPECT_LE(peak, static_cast<std::int64_t>(2 * count) * bytesPerComponent) << count << " entries in one folder";
    }
    // One path 100,000 folders deep: its nodes, in proportion to its components.
    std::vector<ArchiveEntry> deep(1);
    for (int i = 0; i < 100000; ++i)
        deep[0].path += "d/";
    deep[0].path += "leaf";
    EXPECT_LE(treePeak(std::move(deep)), 100001 * bytesPerComponent);
}

}  // namespace
}  // namespace corvale::test
