#include "ArchiveCore/ArchiveLister.h"

#include "ArchiveCore/FailureDescription.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

namespace corvale {
namespace {

using test::ScratchFolder;

FailureDescription failureOf(const std::filesystem::path& path)
{
    try {
        listArchiveEntries(path);
    } catch (...) {
        return describeFailure(std::current_exception());
    }
    return {};
}

// Which reader a name picks must not change what an empty file is.
TEST(ArchiveLister, AnEmptyFileIsADamagedArchiveWhateverItsName)
{
    ScratchFolder scratch;
    for (const char* name : {"x.zip", "X.ZIP", "x.tar.gz", "x.tgz", "x.gz", "x.xz", "x.tar", "x.7z", "x.rar", "x.iso", "noextension"}) {
        test::writeFile(scratch / name, "");
        const FailureDescription failure = failureOf(scratch / name);
        ASSERT_TRUE(failure.problem) << name;
        EXPECT_EQ(*failure.problem, ArchiveProblem::damaged()) << name;
        EXPECT_EQ(failure.title, "Damaged archive") << name;
        EXPECT_EQ(failure.message, "The archive is incomplete or contains corrupted data.") << name;
    }
}

TEST(ArchiveLister, WhatIsNotAnEmptyFileIsTheReadersBusiness)
{
    ScratchFolder scratch;
    // An end record alone is a ZIP with nothing in it.
    test::ZipBuilder().write(scratch / "nothing.zip");
    EXPECT_TRUE(listArchiveEntries(scratch / "nothing.zip").empty());
    test::writeFile(scratch / "short.zip", "P");
    EXPECT_EQ(failureOf(scratch / "short.zip").problem, ArchiveProblem::invalidZip());
    // Only a file that is there and empty is taken for a cut archive.
    std::filesystem::create_directory(scratch / "folder.zip");
    for (const char* name : {"absent.gz", "absent.zip", "folder.zip"})
        EXPECT_NE(failureOf(scratch / name).title, "Damaged archive") << name;
}

}  // namespace
}  // namespace corvale
