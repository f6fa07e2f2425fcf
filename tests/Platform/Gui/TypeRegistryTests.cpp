/*
 * Checks how file names and extensions become MIME types, and how types become the kind texts
 * shown to a user. Most lookups are static and stateless; only the kind texts go through a
 * `TypeRegistry` object, whose cache the last test counts. The expected identifiers are those of
 * the shared MIME database that Qt reads.
 */
#include "Platform/Gui/TypeRegistry.h"

#include <gtest/gtest.h>

using namespace corvale;

TEST(TypeRegistry, TypesForExtensions)
{
    EXPECT_EQ(TypeRegistry::typeForExtension(QStringLiteral("png"))->identifier(), QStringLiteral("image/png"));
    EXPECT_EQ(TypeRegistry::typeForExtension(QStringLiteral("txt"))->identifier(), QStringLiteral("text/plain"));
    // An extension containing a slash finds nothing, just like an empty or unknown one.
    for (const char* none : {"", "definitelynotanextension", "a/b"})
        EXPECT_FALSE(TypeRegistry::typeForExtension(QString::fromLatin1(none)).has_value()) << none;
    EXPECT_EQ(TypeRegistry::typeForExtensionOrData(QStringLiteral("qqqq")), TypeRegistry::dataType());
    EXPECT_EQ(TypeRegistry::dataType().identifier(), QStringLiteral("application/octet-stream"));
}

TEST(TypeRegistry, ContentTypeOfNodes)
{
    // Folder and link flags outrank the name, so `x.png` as a link is no image. For files only the
    // last extension counts: `archive.tar.gz` is looked up as `gz`.
    const struct {
        const char* name;
        bool folder;
        bool link;
        const char* expected;
    } rows[] = {
        {"photos.jpg", true, false, "inode/directory"},  // a folder stays a folder whatever its name
        {"x.png", false, true, "inode/symlink"},
        {"PICTURE.PNG", false, false, "image/png"},       // extensions are looked up lower-cased
        {"README", false, false, "application/octet-stream"},
        {".profile", false, false, "application/octet-stream"},  // a leading dot is no extension
        {"archive.tar.gz", false, false, "application/gzip"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TypeRegistry::contentTypeFor(QString::fromLatin1(row.name), row.folder, row.link).identifier(),
                  QString::fromLatin1(row.expected))
            << row.name;
}

TEST(TypeRegistry, PathExtension)
{
    // A dot at the very start doesn't begin an extension, but a second one does, so `..x` gives
    // `x`. The case is kept as written here, while `contentTypeFor` finds `PICTURE.PNG` regardless
    // of case.
    const struct {
        const char* name;
        const char* extension;
    } rows[] = {{"a.txt", "txt"}, {"a.tar.gz", "gz"}, {"noext", ""}, {".hidden", ""}, {"..x", "x"}, {"trailing.", ""}, {"Mixed.JPG", "JPG"}};
    for (const auto& row : rows)
        EXPECT_EQ(TypeRegistry::pathExtension(QString::fromLatin1(row.name)), QString::fromLatin1(row.extension)) << row.name;
}

TEST(TypeRegistry, ImageConformance)
{
    const struct {
        const char* extension;
        bool image;
    } rows[] = {
        {"png", true}, {"jpg", true}, {"webp", true}, {"svg", true}, {"heic", true},
        {"txt", false}, {"zip", false}, {"pdf", false}, {"", false}, {"unknownext", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TypeRegistry::isImageExtension(QString::fromLatin1(row.extension)), row.image) << row.extension;
    EXPECT_FALSE(TypeRegistry::isImage(TypeRegistry::folderType()));
    EXPECT_TRUE(TypeRegistry::typeForExtension(QStringLiteral("png"))->conformsTo(TypeRegistry::dataType()) ||
                TypeRegistry::isImage(*TypeRegistry::typeForExtension(QStringLiteral("png"))));
}

TEST(TypeRegistry, KindTextsAreCapitalisedAndCachedByIdentifier)
{
    TypeRegistry registry;
    const QString folderKind = registry.kindText(TypeRegistry::folderType());
    ASSERT_FALSE(folderKind.isEmpty());
    EXPECT_TRUE(folderKind.at(0).isUpper()) << folderKind.toStdString();
    // The repeated `png` and `txt` must be served from the cache: with the folder, six requests
    // leave four entries.
    for (const char* ext : {"txt", "png", "png", "jpg", "txt"}) {
        const QString kind = registry.kindText(TypeRegistry::typeForExtensionOrData(QString::fromLatin1(ext)));
        ASSERT_FALSE(kind.isEmpty()) << ext;
        // Asks for "not lower case" instead of "upper case", so a text starting with a character
        // that has no case passes too.
        EXPECT_FALSE(kind.at(0).isLower()) << kind.toStdString();
    }
    EXPECT_EQ(registry.cachedKindCount(), 4);  // folder, txt, png, jpg
}
