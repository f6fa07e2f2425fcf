#include "Platform/Core/PathConversion.h"

#include "tests/support/ScratchFolder.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace corvale;
using namespace corvale::test;

namespace {

struct Name {
    const char* what;
    std::string bytes;
};

// Names as file systems hold them: text, and bytes that are no UTF-8.
const Name names[] = {
    {"plain", "docs/report.zip"},
    {"accented UTF-8", "caf\xC3\xA9.zip"},
    {"beyond the basic plane", "\xF0\x9F\x93\xA6 box.tar"},
    {"Latin-1", "caf\xE9.zip"},
    {"bytes of no character set", "\xFF\xFE.tar"},
    {"UTF-8 cut short", "a\xE2\x82"},
    {"a character, then a stray byte", "\xF0\x9F\x93\xA6\xE9"},
    {"an overlong slash", "x\xC0\xAFy"},
    {"an encoded surrogate", "\xED\xA0\x80.zip"},
    {"an empty name", ""},
};

}  // namespace

TEST(PathConversion, EveryNameComesBackAsItsOwnBytes)
{
    for (const Name& name : names) {
        SCOPED_TRACE(name.what);
        const std::filesystem::path path(name.bytes);
        EXPECT_EQ(qStringToPath(pathToQString(path)).native(), name.bytes);
        // Through a file URL too, as the preview gets its file.
        EXPECT_EQ(qStringToPath(QUrl::fromLocalFile(pathToQString("/tmp" / path)).toLocalFile()).native(), "/tmp/" + name.bytes);
    }
}

TEST(PathConversion, TextReadsAsTextAndOnlyStrayBytesAreKeptAside)
{
    const struct {
        std::string bytes;
        QString text;
    } rows[] = {
        {"caf\xC3\xA9.zip", QStringLiteral(u"café.zip")},
        {"\xF0\x9F\x93\xA6", QStringLiteral(u"\U0001F4E6")},
        {"caf\xE9.zip", QStringLiteral(u"caf\xDCE9.zip")},
        {"\xF0\x9F\x93\xA6\xE9", QStringLiteral(u"\U0001F4E6\xDCE9")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(pathToQString(row.bytes), row.text);
        EXPECT_EQ(qStringToPath(row.text).native(), row.bytes);
    }
    // A surrogate that is half of a pair is part of a character, not a byte kept aside.
    EXPECT_EQ(qStringToPath(QStringLiteral(u"\U00010CE9")).native(), "\xF0\x90\xB3\xA9");
}

// A file whose name is no UTF-8 is found again after its name went through Qt.
TEST(PathConversion, AFileWithALatin1NameOpensAfterTheRoundTrip)
{
    ScratchFolder scratch;
    const std::filesystem::path file = scratch / "Bericht f\xFCr M\xE4rz.txt";
    writeFile(file, "contents");
    const QString shown = pathToQString(file);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(u"Bericht f\xDCFCr M\xDCE4rz.txt")));
    std::ifstream in(qStringToPath(shown));
    std::string read;
    std::getline(in, read);
    EXPECT_EQ(read, "contents");
}
