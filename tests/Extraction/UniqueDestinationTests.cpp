/*
 * Checks how a free name is found in a folder and how a new folder is made under one. A table of
 * names fills a scratch folder through occupy and compares the path chosen; the other tests call
 * createFreshFolder, which must also cope with a name taken between looking and creating.
 */
#include "Extraction/UniqueDestination.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace corvale;
using namespace corvale::test;

namespace {

struct NamingCase {
    std::string name;
    bool isDirectory;
    std::vector<std::string> existing;  // names already in the folder
    std::string expected;
};

// The name decides the kind. The "link" prefix is tested first, since such a name has no dot and
// would otherwise become a folder. README becomes a folder too, .profile a file.
void occupy(const std::filesystem::path& path)
{
    // Folders and files alike count as taken, and so does a link pointing nowhere.
    if (path.filename().string().starts_with("link"))
        std::filesystem::create_symlink("/nonexistent/target", path);
    else if (path.filename().string().find('.') == std::string::npos)
        std::filesystem::create_directory(path);
    else
        writeFile(path, "x");
}

}  // namespace

TEST(ExtractUniqueDestination, AddsANumberBeforeTheExtensionOfFilesAndAfterFolders)
{
    // Numbers start at 2 and go before the last extension only, hence "archive.tar 2.gz"; a
    // leading dot starts no extension.
    const std::vector<NamingCase> cases{
        {"Photos", true, {}, "Photos"},
        {"Photos", true, {"Photos"}, "Photos 2"},
        {"Photos", true, {"Photos", "Photos 2"}, "Photos 3"},
        {"report.pdf", false, {"report.pdf"}, "report 2.pdf"},
        {"archive.tar.gz", false, {"archive.tar.gz"}, "archive.tar 2.gz"},
        {"Site.app", true, {"Site.app"}, "Site.app 2"},
        {"README", false, {"README"}, "README 2"},
        {".profile", false, {".profile"}, ".profile 2"},
        {"notes.txt", false, {"notes.txt", "notes 2.txt"}, "notes 3.txt"},
        {"link", false, {"link"}, "link 2"},
    };
    for (const NamingCase& row : cases) {
        ScratchFolder folder;
        for (const std::string& name : row.existing)
            occupy(folder / name);
        EXPECT_EQ(uniqueDestination(row.name, folder.path(), row.isDirectory), folder / row.expected) << row.name;
    }
}

TEST(ExtractUniqueDestination, FreshFolderPassesOverNamesTakenSinceTheCheck)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "Docs");
    writeFile(folder / "Docs" / "theirs.txt", "keep");
    // The check is told nothing is there, as when someone creates the folder right after it.
    const auto blind = [](const std::filesystem::path&) { return false; };
    // Docs is reported free, so only the attempt to create it can show that it is taken.
    const std::filesystem::path made = createFreshFolder("Docs", folder.path(), blind);
    EXPECT_EQ(made, folder / "Docs 2");
    EXPECT_EQ(readFile(folder / "Docs" / "theirs.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_empty(made));
}

TEST(ExtractUniqueDestination, FreshFolderCreatesMissingParentsAndReportsFailures)
{
    ScratchFolder folder;
    EXPECT_EQ(createFreshFolder("x", folder / "a" / "b"), folder / "a" / "b" / "x");
    writeFile(folder / "file", "");
    // A regular file cannot be a parent, and no other number would help, so the error must come
    // out.
    EXPECT_THROW(createFreshFolder("x", folder / "file"), std::system_error);
}
