/*
 * Follows corvale::ScratchFolder through its life: it is made private to its process, removed with
 * its contents by the destructor, and swept later if its process died first. The process id is
 * part of the folder name and decides whether a folder is stale, so the tests fork real children
 * to get ids of ended and killed processes. The last test covers where the parent folder for
 * desktop use lies and how it is made. Two classes share a name here: corvale::test::ScratchFolder
 * merely gives a test a place to work, and corvale::ScratchFolder is the one under test.
 */
#include "Extraction/ScratchFolder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using corvale::test::writeFile;

constexpr std::string_view prefix = "preview-";

// Looks at the name itself, so a link does not pass for its target. The mask keeps the permission
// bits with setuid, setgid and sticky, and drops the file type.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The id of a process that has ended and been reaped.
pid_t goneProcess()
{
    // The child leaves through _exit, which skips the exit handlers inherited from the test
    // program. Waiting for it matters: an ended child that was not reaped is a zombie and still
    // counts as an existing process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Restores an environment variable when the test ends.
struct EnvironmentOverride {
    // Copies the old value before changing it, because the text getenv points to may not survive
    // setenv. A null value unsets the variable.
    EnvironmentOverride(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // No previous value means that the variable was unset, so it is unset again and not left as an
    // empty string.
    ~EnvironmentOverride() { previous ? ::setenv(name, previous->c_str(), 1) : ::unsetenv(name); }
    const char* name;
    std::optional<std::string> previous;
};

TEST(ScratchFolder, IsPrivateToTheProcessAndGoesWithEverythingInIt)
{
    corvale::test::ScratchFolder parent;
    fs::path made;
    {
        // With a umask of 0 the mode 0700 checked below must come from the class itself and not
        // from a strict environment.
        const ::mode_t oldMask = ::umask(0);
        corvale::ScratchFolder first(parent.path(), prefix);
        // Same parent, prefix and process as the first folder, so the rest of the name has to keep
        // the two apart.
        corvale::ScratchFolder second(parent.path(), prefix);
        ::umask(oldMask);
        made = first.path();
        EXPECT_EQ(made.parent_path(), parent.path());
        EXPECT_EQ(made.filename().string().rfind("preview-" + std::to_string(::getpid()) + "-", 0), 0u) << made;
        EXPECT_EQ(modeOf(made), 0700u);
        EXPECT_NE(first.path(), second.path());

        // What a drag or an archive leaves in it: read-only folders, files, links out of it.
        fs::create_directories(made / "docs/locked");
        writeFile(made / "docs/locked/a.txt", "a");
        writeFile(parent / "outside.txt", "stays");
        fs::create_symlink(parent / "outside.txt", made / "docs/link");
        fs::create_directory_symlink(parent.path(), made / "up");
        // An ordinary user cannot delete entries from a folder without write permission, so the
        // destructor has to open these two up first.
        fs::permissions(made / "docs/locked", fs::perms(0500));
        fs::permissions(made / "docs", fs::perms(0500));
    }
    // Does not follow links, so a dangling link left under this name would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    // The link named up leads to the folder holding this file, so a removal that followed links
    // would have deleted it.
    EXPECT_EQ(corvale::test::readFile(parent / "outside.txt"), "stays");
}

// A folder is taken when its name has the prefix, a process id and a further part, and that
// process is gone; one of the nine cases fits. The last three are malformed: a letter before the
// id, no id, and nothing after the id.
TEST(ScratchFolder, SweepsOnlyTheFoldersOfProcessesThatAreGone)
{
    corvale::test::ScratchFolder parent;
    const std::string gone = std::to_string(goneProcess());
    struct Case {
        std::string name;
        bool link;
        bool swept;
    };
    const std::vector<Case> cases{
        {"preview-" + gone + "-AbC123", false, true},
        {"preview-" + std::to_string(::getpid()) + "-Live01", false, false},  // another of ours, still in use
        {"preview-" + std::to_string(::getppid()) + "-Live02", false, false},  // a running process
        {"preview-1-Init00", false, false},  // someone else's process, still running
        {"preview-" + gone + "-Link00", true, false},  // a link is never followed or taken
        {"other-" + gone + "-AbC123", false, false},  // not this prefix
        {"preview-x" + gone + "-AbC123", false, false},
        {"preview--AbC123", false, false},
        {"preview-" + gone, false, false},
    };
    fs::create_directory(parent / "target");
    writeFile(parent / "target/kept.txt", "kept");
    for (const Case& c : cases) {
        if (c.link) {
            // The target has a file in it, so following the link would show as the loss of
            // kept.txt.
            fs::create_directory_symlink(parent / "target", parent / c.name);
            continue;
        }
        fs::create_directories(parent / c.name / "sub");
        writeFile(parent / c.name / "sub/file", "left behind");
        fs::permissions(parent / c.name / "sub", fs::perms(0500));
    }

    corvale::ScratchFolder::removeStale(parent.path(), prefix);

    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(parent / c.name)), !c.swept) << c.name;
    EXPECT_EQ(corvale::test::readFile(parent / "target/kept.txt"), "kept");
}

// A process killed outright runs no code: its folder stays until the next one starts.
TEST(ScratchFolder, WhatAKilledProcessLeftGoesWhenTheNextOneIsMade)
{
    corvale::test::ScratchFolder parent;
    // The pipe brings the folder's path to the parent and also tells it that member.txt is
    // written, so the kill cannot come too early.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        try {
            corvale::ScratchFolder folder(parent.path(), prefix);
            writeFile(folder.path() / "member.txt", "opened");
            const std::string path = folder.path().string() + "\n";
            if (::write(pipeEnds[1], path.data(), path.size()) < 0)
                ::_exit(2);
            // Waiting here keeps the folder in scope, so its destructor does not run before the
            // signal ends the process.
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(1);
        }
    }
    ::close(pipeEnds[1]);
    // Reads up to the newline added by the child. If the child fails early, its end of the pipe
    // closes, read returns 0 and the path stays empty, which the next check reports.
    std::string left;
    char c;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        left += c;
    ::close(pipeEnds[0]);
    ASSERT_FALSE(left.empty());
    ::kill(child, SIGKILL);
    // Until it is reaped the killed child is a zombie, and its folder could still look in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(fs::path(left) / "member.txt"));

    // The sweep is part of the constructor; removeStale is not called here.
    corvale::ScratchFolder next(parent.path(), prefix);
    EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
    EXPECT_TRUE(fs::is_directory(next.path()));
}

// XDG_RUNTIME_DIR comes first, then XDG_CACHE_HOME, then .cache under HOME; unset, empty and
// relative values are passed over. desktopParent just works out the path, and makeDesktopParent
// creates it with mode 0700.
TEST(ScratchFolder, DesktopParentIsTheRuntimeFolderOrElseTheCache)
{
    corvale::test::ScratchFolder home;
    fs::create_directory(home / "runtime");
    fs::permissions(home / "runtime", fs::perms(0700));
    const std::string runtime = (home / "runtime").string();
    // This folder is not created, so makeDesktopParent has to make the missing level above corvale
    // too.
    const std::string cache = (home / "cache").string();
    const std::string homePath = home.path().string();
    struct Case {
        const char* runtime;
        const char* cache;
        fs::path expected;
    };
    const std::vector<Case> cases{
        {runtime.c_str(), cache.c_str(), home / "runtime/corvale"},
        {nullptr, cache.c_str(), home / "cache/corvale"},
        {"", nullptr, home / ".cache/corvale"},
        {"relative/run", "relative/cache", home / ".cache/corvale"},
    };
    EnvironmentOverride homeOverride("HOME", homePath.c_str());
    for (const Case& c : cases) {
        EnvironmentOverride runtimeOverride("XDG_RUNTIME_DIR", c.runtime);
        EnvironmentOverride cacheOverride("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(corvale::ScratchFolder::desktopParent(), c.expected);
        EXPECT_FALSE(fs::exists(c.expected)) << "made before anything needs it";
        const fs::path parent = corvale::ScratchFolder::makeDesktopParent();
        EXPECT_EQ(parent, c.expected);
        EXPECT_EQ(modeOf(parent), 0700u) << parent;
        {
            corvale::ScratchFolder folder(parent, prefix);
            EXPECT_EQ(folder.path().parent_path(), c.expected);
            EXPECT_EQ(corvale::ScratchFolder::makeDesktopParent(), c.expected) << "made once, then used";
        }
        // The last two cases expect the same path and check that it does not exist yet, so it has
        // to go between rounds.
        fs::remove(c.expected);
    }

    // A name that is taken by anything but a folder of ours is refused, never followed.
    fs::create_directory(home / "elsewhere");
    fs::remove_all(home / "runtime/corvale");
    fs::create_directory_symlink(home / "elsewhere", home / "runtime/corvale");
    // The override from the loop has ended, so the variable is set again for this last check.
    EnvironmentOverride runtimeOverride("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_THROW(corvale::ScratchFolder::makeDesktopParent(), std::system_error);
}

}  // namespace
