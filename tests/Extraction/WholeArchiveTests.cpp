// Whole archives made by other tools, extracted by corvale-cli beside bsdtar -xf: the same
// tree, bytes, links, hard-link groups, modes and dates, whatever the format and the tool
// that wrote it.

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/time.h>

using namespace corvale::test;

namespace {

// Single quotes keep the shell from splitting or expanding the path. A path that holds a single
// quote itself would end the quoting early, so callers pass only paths without one.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Everything a user could tell apart: kind, permission bits, bytes or link text, the date
// (not of links), and which names share one file.
std::map<std::string, std::string> stateOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> state;
    std::map<std::pair<dev_t, ino_t>, std::string> firstName;
    // The iterator does not follow links to folders, so to-folder shows up as one link and not as
    // a second copy of docs/sub. The root is not listed either, so its own mode and date never
    // count.
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(folder).string();
        struct stat info;
        ::lstat(it->path().c_str(), &info);
        // The mode is printed in decimal: 0755 becomes "493 " and 0600 becomes "384 ".
        std::string value = std::to_string(info.st_mode & 07777) + " ";
        if (S_ISDIR(info.st_mode)) {
            value = "folder " + value + std::to_string(info.st_mtime);
        } else if (S_ISLNK(info.st_mode)) {
            // Replaces the value instead of adding to it, which drops the link's mode. The target
            // is read as text, so a dangling link works too.
            value = "link -> " + std::filesystem::read_symlink(it->path()).string();
        } else if (S_ISREG(info.st_mode)) {
            value = "file " + value + std::to_string(info.st_mtime) + " " + readFile(it->path());
            if (info.st_nlink > 1)
                value += " linked";
        } else {
            value = "other";
        }
        state[name] = value;
    }
    // Names of one file, by the same first name in both trees: the walk order is the file
    // system's, so the group is named by its smallest member.
    std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> groups;
    // A map iterates in sorted order, so each group's names arrive ascending and front() is the
    // smallest. docs/a-again.txt sorts before docs/a.txt ('-' comes before '.'), so both end in "
    // with docs/a-again.txt".
    for (const auto& [name, value] : state) {
        struct stat info;
        if (::lstat((folder / name).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1)
            groups[{info.st_dev, info.st_ino}].push_back(name);
    }
    for (const auto& [key, names] : groups) {
        for (const std::string& name : names)
            state[name] += " with " + names.front();
    }
    return state;
}

struct Maker {
    // Also supplies the output folder's name (up to the first dot) and the test's name, so it must
    // differ between rows.
    const char* archive;
    const char* tool;     // must be installed, or the row is passed over
    const char* command;  // run in the source folder; ARCHIVE is the archive's path
};

// Each row gets a fresh scratch folder and source tree. source is initialised from scratch, so
// scratch has to be declared first.
struct WholeArchive : ::testing::TestWithParam<Maker> {
    ScratchFolder scratch;
    std::filesystem::path source = scratch / "source";

    void SetUp() override
    {
        std::filesystem::create_directories(source / "docs/sub");
        std::filesystem::create_directories(source / "empty");
        writeFile(source / "docs/a.txt", "alpha\n");
        std::string big;
        // Gives "row 0", "row 7919", "row 5831" and so on, repeating only after 10007 rows. The
        // largest product, 39999 * 7919, still fits an int.
        for (int i = 0; i < 40000; ++i)
            big += "row " + std::to_string(i * 7919 % 10007) + "\n";
        writeFile(source / "docs/sub/big.txt", big);
        writeFile(source / "run.sh", "#!/bin/sh\necho hi\n");
        ::chmod((source / "run.sh").c_str(), 0755);
        writeFile(source / "private.txt", "mine\n");
        ::chmod((source / "private.txt").c_str(), 0600);
        writeFile(source / "zero", "");
        std::filesystem::create_symlink("docs/a.txt", source / "to-file");
        std::filesystem::create_symlink("docs/sub", source / "to-folder");
        std::filesystem::create_symlink("nowhere/at/all", source / "dangling");
        // Both names share one inode, so the date set on docs/a.txt below holds for this one as
        // well.
        std::filesystem::create_hard_link(source / "docs/a.txt", source / "docs/a-again.txt");
        std::int64_t when = 1600000000;
        // Dates come last because creating an entry gives its parent folder a new date. Links are
        // left out: utimes would follow them to their targets.
        for (const char* path : {"docs/a.txt", "docs/sub/big.txt", "run.sh", "private.txt", "zero", "docs/sub", "docs", "empty"}) {
            const timeval times[2] = {{when, 0}, {when, 0}};
            ::utimes((source / path).c_str(), times);
            // A day and three seconds apart, so no two entries share a date and a swapped one
            // shows up.
            when += 86400 + 3;
        }
    }
};

TEST_P(WholeArchive, ComesOutAsBsdtarWritesIt)
{
    const Maker& maker = GetParam();
    // bsdtar is needed by every row, since it also writes the reference tree.
    if (!toolAvailable(maker.tool) || !toolAvailable("bsdtar"))
        GTEST_SKIP() << maker.tool << " or bsdtar is missing";
    const std::filesystem::path archive = scratch / maker.archive;
    std::string command = maker.command;
    // Only the first ARCHIVE is replaced, and a command without one would make replace throw. The
    // archive lies beside the source folder, so it cannot pack itself.
    command.replace(command.find("ARCHIVE"), 7, quoted(archive));
    ASSERT_EQ(runCommand("cd " + quoted(source) + " && " + command + " >/dev/null 2>&1"), 0) << command;
    ASSERT_GT(std::filesystem::file_size(archive), 0u) << command;

    const std::filesystem::path reference = scratch / "reference";
    std::filesystem::create_directories(reference);
    // Run as root, bsdtar would restore owners and exact modes by default; these options give an
    // ordinary user's result whoever runs the test.
    ASSERT_EQ(runCommand("bsdtar -x --no-same-owner --no-same-permissions -f " + quoted(archive) + " -C " + quoted(reference)), 0);
    const std::filesystem::path out = scratch / "out";
    std::filesystem::create_directories(out);
    // A session of its own and an empty standard input leave the program no terminal to prompt on.
    // Standard error goes to a file so that a failure can show it.
    const int status = runProgram("env -u LANG -u LC_ALL setsid " + std::string(CORVALE_CLI) + " extract " + quoted(archive) + " -C " + quoted(out) +
                                  " </dev/null 2>" + quoted(scratch / "stderr"));
    EXPECT_EQ(status, 0) << readFile(scratch / "stderr");
    // Cuts at the first dot, so gnutar.tar.gz gives "gnutar", where path::stem() would leave
    // "gnutar.tar". The extracted tree is expected in a folder of that name inside out, while
    // bsdtar unpacks straight into reference.
    const std::string stem = archive.filename().string().substr(0, archive.filename().string().find('.'));
    EXPECT_EQ(stateOf(out / stem), stateOf(reference));
}

// The Python row writes links by hand because ZipFile.write follows them: it would store the
// target's bytes and fail on the dangling one. 0o120777 << 16 puts the Unix link type and mode in
// the upper half of the attributes.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, WholeArchive,
    ::testing::Values(Maker{"bsdtar.tar", "bsdtar", "bsdtar -cf ARCHIVE *"},
                      Maker{"gnutar.tar.gz", "tar", "tar -czf ARCHIVE *"},
                      Maker{"gnutar.tar.xz", "tar", "tar -cJf ARCHIVE *"},
                      Maker{"bsdtar.tar.zst", "zstd", "bsdtar --zstd -cf ARCHIVE *"},
                      Maker{"sevenzip.7z", "7zz", "7zz a -bd -snl -snh ARCHIVE *"},
                      Maker{"newc.cpio", "cpio", "find . | cpio -o -H newc -F ARCHIVE"},
                      Maker{"image.iso", "xorriso", "xorriso -as mkisofs -quiet -R -o ARCHIVE ."},
                      Maker{"bsdtar.xar", "bsdtar", "bsdtar --format xar -cf ARCHIVE *"},
                      Maker{"infozip.zip", "zip", "zip -q -r -y ARCHIVE *"},
                      Maker{"python.zip", "python3",
                            "python3 -c \"import os, sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                            "for top, folders, files in os.walk('.'):\n"
                            "    for name in sorted(folders + files):\n"
                            "        path = os.path.join(top, name)[2:]\n"
                            "        if os.path.islink(path):\n"
                            "            info = zipfile.ZipInfo(path)\n"
                            "            info.create_system = 3\n"
                            "            info.external_attr = 0o120777 << 16\n"
                            "            z.writestr(info, os.readlink(path))\n"
                            "        else:\n"
                            "            z.write(path)\n"
                            "\" ARCHIVE"},
                      Maker{"lzma.zip", "7zz", "7zz a -bd -snl -tzip -mm=LZMA ARCHIVE *"},
                      Maker{"bzip2.zip", "7zz", "7zz a -bd -snl -tzip -mm=BZip2 ARCHIVE *"},
                      Maker{"ppmd.zip", "7zz", "7zz a -bd -snl -tzip -mm=PPMd ARCHIVE *"}),
    [](const auto& info) {
        // GoogleTest does not accept dots or dashes in a parameter's name, so bsdtar.tar.zst
        // becomes bsdtar_tar_zst.
        std::string name = info.param.archive;
        for (char& c : name)
            if (c == '.' || c == '-')
                c = '_';
        return name;
    });

}  // namespace
