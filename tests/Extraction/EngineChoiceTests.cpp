#include "Extraction/EngineChoice.h"

#include <gtest/gtest.h>

using namespace corvale;

TEST(ExtractEngineChoice, FollowsTheTable)
{
    struct Row {
        const char* archive;
        bool password;
        Engine engine;
    };
    const Row rows[] = {
        {"/a/Photos.zip", false, Engine::zipWriter},
        {"/a/Photos.ZIP", false, Engine::zipWriter},
        {"/a/Photos.Zip", false, Engine::zipWriter},
        {"/a/photos.tar.gz", false, Engine::libArchive},
        {"/a/photos.7z", false, Engine::libArchive},
        {"/a/photos.tgz", false, Engine::libArchive},
        {"/a/Photos.zip", true, Engine::libArchive},
        {"/a/photos.7z", true, Engine::libArchive},
        {"/a/notes.txt.gz", false, Engine::libArchive},
        {"/a/notes.txt.gz", true, Engine::libArchive},
        {"/a/photos.rar", false, Engine::libArchive},
        {"/a/photos.tar.xz", true, Engine::libArchive},
        {"/a/zip", false, Engine::libArchive},
    };
    for (const Row& row : rows)
        EXPECT_EQ(chooseEngine(ArchiveFormat::of(row.archive), row.password), row.engine) << row.archive << " password " << row.password;
}
