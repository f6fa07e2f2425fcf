/*
 * Checks which engine is chosen from an archive's name, whether all of it is extracted and whether
 * a password is involved. The test creates no archives, so the paths serve only as names.
 */
#include "Extraction/EngineChoice.h"

#include <gtest/gtest.h>

using namespace corvale;

TEST(ExtractEngineChoice, FollowsTheTable)
{
    struct Row {
        const char* archive;
        bool whole;
        bool password;
        Engine engine;
    };
    // In these rows a password leads to libArchive whatever the format. Otherwise zip goes to
    // zipWriter, whole or in part, and tarTool takes only whole tar or 7z archives. A file merely
    // called zip has no extension and does not count as one.
    const Row rows[] = {
        {"/a/Photos.zip", true, false, Engine::zipWriter},
        {"/a/Photos.ZIP", true, false, Engine::zipWriter},
        {"/a/photos.tar.gz", true, false, Engine::tarTool},
        {"/a/photos.7z", true, false, Engine::tarTool},
        {"/a/photos.tgz", true, false, Engine::tarTool},
        {"/a/Photos.zip", true, true, Engine::libArchive},
        {"/a/photos.7z", true, true, Engine::libArchive},
        {"/a/notes.txt.gz", true, false, Engine::libArchive},
        {"/a/notes.txt.gz", true, true, Engine::libArchive},
        {"/a/Photos.zip", false, false, Engine::zipWriter},
        {"/a/Photos.Zip", false, false, Engine::zipWriter},
        {"/a/Photos.zip", false, true, Engine::libArchive},
        {"/a/photos.rar", false, false, Engine::libArchive},
        {"/a/photos.tar.xz", false, true, Engine::libArchive},
        {"/a/zip", false, false, Engine::libArchive},
    };
    for (const Row& row : rows)
        EXPECT_EQ(chooseEngine(ArchiveFormat::of(row.archive), row.whole, row.password), row.engine) << row.archive << " whole " << row.whole << " password " << row.password;
}
