// Archives whose member names try to leave the destination or to confuse the tree: "..",
// absolute paths, "\" separators, links followed by members that go through them, hard
// links to places outside, devices, invalid UTF-8 and NUL bytes. Every engine must keep
// everything inside the chosen folder; our own writers must also make nothing but folders
// and files, and put the members they do write where the cleaned paths say.

#include "tests/Hardening/HostileFixtures.h"

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "tests/support/ZipBuilder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>

#include <functional>
#include <sys/sysmacros.h>

namespace corvale::test {
namespace {

using ::testing::Combine;
using ::testing::Values;
using ::testing::ValuesIn;

// One member of a tar written straight through libarchive, for the entry kinds the shared
// writer has no use for: hard links and devices.
struct TarMember {
    std::string path;
    unsigned type = AE_IFREG;
    std::string data;
    std::string symlink;   // target of a symbolic link
    std::string hardlink;  // path a hard link names

    static TarMember file(std::string path, std::string data) { return {std::move(path), AE_IFREG, std::move(data), {}, {}}; }
    static TarMember link(std::string path, std::string target) { return {std::move(path), AE_IFLNK, {}, std::move(target), {}}; }
    static TarMember hard(std::string path, std::string target) { return {std::move(path), AE_IFREG, {}, {}, std::move(target)}; }
    static TarMember special(std::string path, unsigned type) { return {std::move(path), type, {}, {}, {}}; }
};

void writeTar(const std::filesystem::path& path, const std::vector<TarMember>& members)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_pax(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const TarMember& member : members) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.c_str());
        archive_entry_set_filetype(entry, member.type);
        archive_entry_set_perm(entry, 0644);
        if (!member.symlink.empty())
            archive_entry_set_symlink(entry, member.symlink.c_str());
        if (!member.hardlink.empty())
            archive_entry_set_hardlink(entry, member.hardlink.c_str());
        if (member.type == AE_IFCHR || member.type == AE_IFBLK)
            archive_entry_set_rdev(entry, makedev(1, 3));
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.data.size()));
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        if (!member.data.empty())
            archive_write_data(a, member.data.data(), member.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

struct HostileCase {
    std::string name;
    // Writes the archive into `work`; `outside` is the folder that must stay untouched.
    std::function<std::filesystem::path(const std::filesystem::path& work, const std::filesystem::path& outside)> make;
    // Files our writers must have written, by path below the chosen folder, with contents.
    std::map<std::string, std::string> placed;
    // The names come from our own ZIP reader; libarchive decodes them its own way.
    bool placedByZipWriterOnly = false;
};

std::filesystem::path zipOf(const std::filesystem::path& work, const std::function<void(ZipBuilder&)>& fill)
{
    ZipBuilder builder;
    fill(builder);
    return builder.write(work / "hostile.zip");
}

std::filesystem::path tarOf(const std::filesystem::path& work, const std::vector<TarMember>& members)
{
    writeTar(work / "hostile.tar", members);
    return work / "hostile.tar";
}

const std::vector<HostileCase>& hostileCases()
{
    static const std::vector<HostileCase> cases = {
        {"ZipDotDot",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("../escape.txt", "up");
                 z.add("a/../../../b.txt", "b");
                 z.add("../../outside/keep.txt", "overwritten");
             });
         },
         {{"escape.txt", "up"}, {"a/b.txt", "b"}, {"outside/keep.txt", "overwritten"}}},
        {"ZipAbsolute",
         [](auto& work, auto& outside) {
             return zipOf(work, [&](ZipBuilder& z) {
                 z.add("/abs.txt", "abs");
                 z.add((outside / "keep.txt").string(), "overwritten");
             });
         },
         {{"abs.txt", "abs"}}},
        {"ZipBackslashes",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("x\\..\\..\\y.txt", "y");
                 z.add("C:\\dir\\c.txt", "c");
             });
         },
         {{"x/y.txt", "y"}, {"C:/dir/c.txt", "c"}}},
        {"ZipRelativeLinkThenThrough",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("ln", "../outside").unixMode(0120777);
                 z.add("ln/owned.txt", "owned");
                 z.add("deep/ln2", "../../outside").unixMode(0120777);
                 z.add("deep/ln2/owned.txt", "owned");
             });
         },
         {}},
        {"ZipAbsoluteLinkThenThrough",
         [](auto& work, auto& outside) {
             return zipOf(work, [&](ZipBuilder& z) {
                 z.add("abs", outside.string()).unixMode(0120777);
                 z.add("abs/owned.txt", "owned");
                 z.add("abs/keep.txt", "overwritten");
             });
         },
         {}},
        {"ZipNamesNotUtf8",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("caf\x82.txt", "cp437");
                 z.add("bad\xff.txt", "replaced").flags = 0x0800;
             });
         },
         // Without the flag, bytes that are not UTF-8 are code page 437; with it, a bad byte
         // is a replacement character.
         {{"caf\xc3\xa9.txt", "cp437"}, {"bad\xef\xbf\xbd.txt", "replaced"}},
         true},
        {"ZipNamesOfDotsOnly",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add(".", "dot");
                 z.add("..", "dotdot");
                 z.add("/", "slash");
                 z.add("", "empty");
                 z.add("./../.\\..", "mixed");
             });
         },
         {}},
        {"ZipDevices",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("char", "c").unixMode(0020644);
                 z.add("block", "b").unixMode(0060644);
                 z.add("fifo", "f").unixMode(0010644);
                 z.add("socket", "s").unixMode(0140644);
             });
         },
         {}},
        {"ZipFileFolderClash",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add("clash", "a file");
                 z.add("clash/inner.txt", "under a file");
                 z.addDirectory("clash/");
                 z.add("other/", "");
                 z.add("other", "a file where a folder is");
             });
         },
         {}},
        {"ZipLongName",
         [](auto& work, auto&) {
             return zipOf(work, [](ZipBuilder& z) {
                 z.add(std::string(300, 'n') + ".txt", "long");
                 z.add("short.txt", "short");
             });
         },
         {}},
        {"TarDotDotAndAbsolute",
         [](auto& work, auto& outside) {
             return tarOf(work, {TarMember::file("../escape.txt", "up"), TarMember::file("/abs.txt", "abs"), TarMember::file((outside / "keep.txt").string(), "overwritten")});
         },
         {{"escape.txt", "up"}, {"abs.txt", "abs"}}},
        {"TarLinksThenThrough",
         [](auto& work, auto& outside) {
             return tarOf(work, {TarMember::link("rel", "../outside"),
                                 TarMember::file("rel/owned.txt", "owned"),
                                 TarMember::link("abs", outside.string()),
                                 TarMember::file("abs/keep.txt", "overwritten"),
                                 TarMember::special("dir/", AE_IFDIR),
                                 TarMember::link("dir/up", "../../outside"),
                                 TarMember::file("dir/up/owned.txt", "owned")});
         },
         {}},
        {"TarHardLinksOutside",
         [](auto& work, auto& outside) {
             return tarOf(work, {TarMember::file("inside.txt", "inside"),
                                 TarMember::hard("hard-abs", (outside / "keep.txt").string()),
                                 TarMember::hard("hard-up", "../outside/keep.txt"),
                                 TarMember::hard("hard-in", "inside.txt")});
         },
         {{"inside.txt", "inside"}}},
        {"TarDevicesAndPipes",
         [](auto& work, auto&) {
             return tarOf(work, {TarMember::special("null", AE_IFCHR), TarMember::special("disk", AE_IFBLK), TarMember::special("pipe", AE_IFIFO), TarMember::file("plain.txt", "plain")});
         },
         {{"plain.txt", "plain"}}},
    };
    return cases;
}

// The top-level item paths of the archive as the preview would offer them.
std::vector<std::string> topLevelItems(const std::filesystem::path& archive)
{
    std::vector<std::string> items;
    try {
        const NodeRef root = buildTree(listArchiveEntries(archive));
        for (const ArchiveNode* child : root->children())
            items.push_back(child->itemPath());
    } catch (const std::exception&) {
    }
    return items;
}

class HostileNames : public ::testing::TestWithParam<std::tuple<HostileCase, Engine>> {};

TEST_P(HostileNames, StayInsideTheChosenFolder)
{
    const auto& [hostile, engine] = GetParam();
    ScratchFolder work;
    GuardedFolders folders;
    const std::filesystem::path archive = hostile.make(work.path(), folders.outside());
    const bool isZip = archive.extension() == ".zip";
    if (engine == Engine::zipWriter && !isZip)
        GTEST_SKIP() << "the ZIP writer reads ZIP archives only";

    const std::exception_ptr error = extractWith(engine, archive, folders.chosen(), topLevelItems(archive));
    EXPECT_TRUE(isExpectedFailure(error)) << describe(error);

    folders.expectNothingElseTouched();
    if (engine == Engine::whole) {
        // A whole archive gets its links, as bsdtar writes them; nothing it makes is a device
        // or a pipe, and nothing was written through a link (the walls above).
        folders.expectNoSpecialFiles();
        return;
    }
    folders.expectOnlyFilesAndFolders();
    const std::map<std::string, std::string> added = folders.added();
    if (hostile.placedByZipWriterOnly && engine != Engine::zipWriter)
        return;
    for (const auto& [path, content] : hostile.placed) {
        const auto found = added.find(path);
        ASSERT_TRUE(found != added.end()) << path << " was not written; failure: " << describe(error);
        EXPECT_THAT(found->second, ::testing::EndsWith(" " + content)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, HostileNames, Combine(ValuesIn(hostileCases()), Values(Engine::whole, Engine::zipWriter, Engine::libArchiveWriter)),
                         [](const auto& info) { return std::get<0>(info.param).name + "_" + engineName(std::get<1>(info.param)); });

// The tree never holds a name that could climb or that is empty, whatever the listing says.
TEST(HostileTree, CleanedNamesOnly)
{
    ScratchFolder work;
    for (const HostileCase& hostile : hostileCases()) {
        SCOPED_TRACE(hostile.name);
        const std::filesystem::path archive = hostile.make(work.path(), work / "outside");
        const NodeRef root = buildTree(listArchiveEntries(archive));
        std::vector<const ArchiveNode*> stack{root.get()};
        while (!stack.empty()) {
            const ArchiveNode* node = stack.back();
            stack.pop_back();
            for (const ArchiveNode* child : node->children()) {
                const std::string name(child->name());
                EXPECT_TRUE(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos) << name;
                EXPECT_EQ(pathComponents(child->itemPath()).back(), name);
                stack.push_back(child);
            }
        }
        std::filesystem::remove(archive);
    }
}

// A NUL byte in a ZIP name: no file system can hold it, so the member is refused with
// EINVAL, instead of a search for a free name that could never end.
TEST(HostileNul, ZipWriterRefusesTheName)
{
    ScratchFolder work;
    GuardedFolders folders;
    ZipBuilder builder;
    // Files before it keep the writer's threads busy while the name is refused: the tree they
    // read from must outlive them.
    for (int i = 0; i < 8; ++i)
        builder.add("before" + std::to_string(i) + ".bin", std::string(1 << 20, 'b'), 8);
    builder.add(std::string("nul\0name.txt", 12), "nul");
    builder.add(std::string("dir/in\0side.txt", 15), "nul inside");
    const std::filesystem::path archive = builder.write(work / "nul.zip");
    const NodeRef root = buildTree(readZipDirectory(archive));

    std::vector<std::string> before;
    for (int i = 0; i < 8; ++i)
        before.push_back("before" + std::to_string(i) + ".bin");
    for (const ArchiveNode* child : root->children()) {
        if (child->itemPath().starts_with("before"))
            continue;
        SCOPED_TRACE(child->itemPath());
        std::vector<std::string> items = before;
        items.push_back(child->itemPath());
        const std::exception_ptr error = extractWith(Engine::zipWriter, archive, folders.chosen(), items);
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::invalid_argument);
        }
    }
    // The folder of the second item was made before its member was refused; nothing with the
    // name was written, under any part of it.
    for (const auto& [path, state] : folders.added())
        EXPECT_TRUE(path == "dir" || path.starts_with("before")) << "written: " << path;
    folders.expectNothingElseTouched();
}

}  // namespace
}  // namespace corvale::test
