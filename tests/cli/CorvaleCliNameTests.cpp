// Members whose stored names differ stay apart in every output of corvale-cli: listing,
// tree, cat and the files written, however their names had to be decoded.
#include "tests/cli/CliRun.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace corvale::test;

namespace {

// The values of one string key of a JSON document, in order (the names here need no escapes).
std::vector<std::string> jsonValues(const std::string& json, const std::string& key)
{
    const std::string marker = "\"" + key + "\":\"";
    std::vector<std::string> values;
    for (std::size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        values.push_back(json.substr(start, json.find('"', start) - start));
    }
    return values;
}

// Every file below a folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), folder).string()] = readFile(item.path());
    }
    return files;
}

struct TwinCase {
    const char* label;
    const char* archiveName;
    std::function<void(const std::filesystem::path&)> write;
    std::string folder;                            // where the members are, "" for the top
    std::vector<std::string> listed;               // list --json, in archive order
    std::map<std::string, std::string> extracted;  // what extraction writes into the folder
};

std::vector<TwinCase> twinCases()
{
    return {
        {"a flagged ZIP name that is not UTF-8 beside the name code page 437 would give it", "flagged.zip",
         [](const std::filesystem::path& path) {
             ZipBuilder zip;
             zip.add("\x81.txt", "flagged, not UTF-8").flags = 0x0800;
             zip.add("\u00FC.txt", "UTF-8").flags = 0x0800;
             zip.write(path);
         },
         "",
         {"\uFFFD.txt", "\u00FC.txt"},
         {{"\uFFFD.txt", "flagged, not UTF-8"}, {"\u00FC.txt", "UTF-8"}}},
        {"two flagged ZIP names repaired alike", "repaired.zip",
         [](const std::filesystem::path& path) {
             ZipBuilder zip;
             zip.add("d/a\xFF.txt", "first").flags = 0x0800;
             zip.add("d/a\xFE.txt", "second").flags = 0x0800;
             zip.write(path);
         },
         "d",
         {"d/a\uFFFD.txt", "d/a\uFFFD 2.txt"},
         {{"a\uFFFD.txt", "first"}, {"a\uFFFD 2.txt", "second"}}},
        {"a code page 437 ZIP name beside its UTF-8 twin", "cp437.zip",
         [](const std::filesystem::path& path) {
             ZipBuilder zip;
             zip.add("\x81" "ber.txt", "code page 437");
             zip.add("\u00FC" "ber.txt", "UTF-8").flags = 0x0800;
             zip.write(path);
         },
         "",
         {"\u00FC" "ber 2.txt", "\u00FC" "ber.txt"},
         {{"\u00FC" "ber 2.txt", "code page 437"}, {"\u00FC" "ber.txt", "UTF-8"}}},
        {"a Latin-1 tar name beside its UTF-8 twin", "latin1.tar",
         [](const std::filesystem::path& path) { writeTarWithStoredNames(path, {{"caf\xE9.txt", "Latin-1"}, {"caf\xC3\xA9.txt", "UTF-8"}}); },
         "",
         {"caf\u00E9 2.txt", "caf\u00E9.txt"},
         {{"caf\u00E9 2.txt", "Latin-1"}, {"caf\u00E9.txt", "UTF-8"}}},
        {"hard links to Latin-1 and UTF-8 twins", "links.tar",
         [](const std::filesystem::path& path) {
             writeTarWithStoredNames(path, {{"d/caf\xE9", "Latin-1"},
                                            {"d/caf\xC3\xA9", "UTF-8"},
                                            {"d/to-latin1", "", "d/caf\xE9"},
                                            {"d/to-utf8", "", "d/caf\xC3\xA9"}});
         },
         "d",
         {"d/caf\u00E9 2", "d/caf\u00E9", "d/to-latin1", "d/to-utf8"},
         {{"caf\u00E9 2", "Latin-1"}, {"caf\u00E9", "UTF-8"}, {"to-latin1", "Latin-1"}, {"to-utf8", "UTF-8"}}},
    };
}

}  // namespace

TEST(CorvaleCliNames, MembersWhoseStoredNamesDifferStayApart)
{
    for (const TwinCase& row : twinCases()) {
        SCOPED_TRACE(row.label);
        ScratchFolder scratch;
        const auto archive = scratch / row.archiveName;
        row.write(archive);

        const CommandResult json = cli("list --json " + quoted(archive.string()), scratch);
        ASSERT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(jsonValues(json.out, "path"), row.listed);
        const CommandResult text = cli("list " + quoted(archive.string()), scratch);
        ASSERT_EQ(text.status, 0) << text.err;
        for (const std::string& path : row.listed)
            EXPECT_NE(text.out.find("  " + path + "\n"), std::string::npos) << path << " is not in\n" << text.out;

        const CommandResult tree = cli("tree --json " + quoted(archive.string()), scratch);
        ASSERT_EQ(tree.status, 0) << tree.err;
        const std::vector<std::string> names = jsonValues(tree.out, "name");
        for (const auto& [name, data] : row.extracted)
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name << " in " << tree.out;

        // What cat prints is what the preview reads: each listed member's own bytes, a hard
        // link's those of the member it names.
        for (const auto& [name, data] : row.extracted) {
            const std::string item = row.folder.empty() ? name : row.folder + "/" + name;
            const CommandResult cat = cli("cat " + quoted(archive.string()) + " " + quoted(item), scratch);
            EXPECT_EQ(cat.status, 0) << item << ": " << cat.err;
            EXPECT_EQ(cat.out, data) << item;
        }

        std::filesystem::create_directory(scratch / "items");
        std::string items;
        for (const std::string& item : row.folder.empty() ? row.listed : std::vector<std::string>{row.folder})
            items += " " + quoted(item);
        const CommandResult picked = cli("extract " + quoted(archive.string()) + items + " -C " + quoted((scratch / "items").string()), scratch);
        EXPECT_EQ(picked.status, 0) << picked.err;
        EXPECT_EQ(filesBelow(scratch / "items" / row.folder), row.extracted);
    }
}

TEST(CorvaleCliNames, AWholeArchiveWritesEveryTwin)
{
    for (const TwinCase& row : twinCases()) {
        SCOPED_TRACE(row.label);
        ScratchFolder scratch;
        const auto archive = scratch / row.archiveName;
        row.write(archive);
        std::filesystem::create_directory(scratch / "whole");
        const CommandResult whole = cli("extract " + quoted(archive.string()) + " -C " + quoted((scratch / "whole").string()), scratch);
        EXPECT_EQ(whole.status, 0) << whole.err;
        const std::string made = std::filesystem::path(row.archiveName).stem().string();
        EXPECT_EQ(filesBelow(scratch / "whole" / made / row.folder), row.extracted);
    }
}
