// The hand-off URL as the agent writes it and the application reads it.
#include "Platform/Core/HandOffURL.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace corvale {
namespace {

TEST(HandOffURL, TheExampleIsSpelledExactly)
{
    EXPECT_EQ(HandOffURL::build("/Users/ann/Archives/Q3 & Q4.zip", {"Reports/summary.pdf", "Photos"}),
              "corvale://extract?archive=/Users/ann/Archives/Q3%20%26%20Q4.zip&item=Reports/summary.pdf&item=Photos");
    EXPECT_EQ(HandOffURL::build("/a.zip", {}), "corvale://extract?archive=/a.zip") << "no items: the archive alone";
    EXPECT_EQ(HandOffURL::build("/a+b=c.zip", {"x+y"}), "corvale://extract?archive=/a+b=c.zip&item=x+y")
        << "a plus sign stays a plus sign, and \"=\" in a value needs no escape";
}

TEST(HandOffURL, EveryPathComesBackUnchanged)
{
    struct Case {
        const char* name;
        QString archive;
        QStringList items;
    };
    const Case cases[] = {
        {"spaces", "/home/ann/My Archives/a b.zip", {"a folder/a file.txt"}},
        {"ampersand", "/q3 & q4.zip", {"r&d/notes&more"}},
        {"equals", "/a=b.zip", {"x=y", "=start", "end="}},
        {"plus", "/c++.zip", {"+", "a+b"}},
        {"hash", "/#1.zip", {"#tag", "a#b"}},
        {"percent", "/100%.zip", {"%20", "%", "%zz"}},
        {"non-ASCII", QString::fromUtf8("/Übersicht/日本語 ñ.zip"), {QString::fromUtf8("Фото/ça.jpg"), QString::fromUtf8("🙂")}},
        {"no items", "/a.zip", {}},
        {"repeated items", "/a.zip", {"docs", "docs", "docs/readme.txt", "docs"}},
        {"an empty item", "/a.zip", {"", "x", ""}},
        {"question mark and semicolon", "/why?.zip", {"a;b", "?"}},
        {"empty archive path", "", {"x"}},
    };
    for (const Case& c : cases) {
        const std::optional<QString> url = HandOffURL::build(c.archive, c.items);
        ASSERT_TRUE(url) << c.name;
        EXPECT_TRUE(QUrl(*url, QUrl::StrictMode).isValid()) << c.name << ": " << url->toStdString();
        EXPECT_FALSE(url->contains(u'#')) << c.name << ": a fragment would cut the query";
        EXPECT_FALSE(url->contains(u' ')) << c.name;
        const std::optional<HandOff> back = HandOffURL::parse(*url);
        ASSERT_TRUE(back) << c.name << ": " << url->toStdString();
        EXPECT_EQ(back->archivePath, c.archive) << c.name;
        EXPECT_EQ(back->items, c.items) << c.name << ": " << url->toStdString();
    }
}

TEST(HandOffURL, TheApplicationIgnoresWhatIsNoHandOff)
{
    const char* ignored[] = {
        "Corvale://extract?archive=/tmp/a.zip",
        "CORVALE://extract?archive=/tmp/a.zip",
        "corvalex://extract?archive=/tmp/a.zip",
        "http://extract?archive=/tmp/a.zip",
        "corvale://Extract?archive=/tmp/a.zip",
        "corvale://extracts?archive=/tmp/a.zip",
        "corvale:extract?archive=/tmp/a.zip",
        "corvale://?archive=/tmp/a.zip",
        "corvale://extract?item=x",
        "corvale://extract?archive",
        "corvale://extract?archive&archive=/tmp/a.zip",
        "corvale://extract",
        "corvale://extract?Archive=/tmp/a.zip",
        "corvale://extract#archive=/tmp/a.zip",
        "corvale://extract?archive=/tmp/a b.zip",
        "corvale://extract?archive=/tmp/%zz.zip",
        "/tmp/a.zip",
        "",
    };
    for (const char* url : ignored)
        EXPECT_FALSE(HandOffURL::parse(QString::fromUtf8(url))) << url;
}

TEST(HandOffURL, ANulInAnyNameOrValueIsRefusedOnBothSides)
{
    // The file opened would be cut at the NUL while the name shown kept the rest.
    for (const char* url : {"corvale://extract?archive=/tmp/t.zip%00/Holiday%20Photos.zip", "corvale://extract?archive=/tmp/t.zip&item=a%00b",
                            "corvale://extract?archive=/tmp/t.zip&it%00em=a", "corvale://extract?archive=%00"})
        EXPECT_FALSE(HandOffURL::parse(QString::fromUtf8(url))) << url;
    EXPECT_FALSE(HandOffURL::build(QStringLiteral("/tmp/t.zip") + QChar(0) + QStringLiteral("/Holiday Photos.zip"), {}));
    EXPECT_FALSE(HandOffURL::build(QStringLiteral("/tmp/t.zip"), {QStringLiteral("docs"), QStringLiteral("a") + QChar(0)}));
    EXPECT_TRUE(HandOffURL::parse("corvale://extract?archive=/tmp/t%2500.zip")) << "an encoded percent sign is no NUL";
}

TEST(HandOffURL, TheApplicationReadsItemsByTheRules)
{
    struct Case {
        const char* url;
        HandOff expected;
    };
    const Case cases[] = {
        {"corvale://extract?archive=/tmp/a.zip", {"/tmp/a.zip", {}}},
        {"corvale://extract?archive=/tmp/a.zip&item=docs&item=docs/readme.txt", {"/tmp/a.zip", {"docs", "docs/readme.txt"}}},
        {"corvale://extract?archive=/first.zip&archive=/second.zip", {"/first.zip", {}}},
        {"corvale://extract?item=before&archive=/a.zip&item", {"/a.zip", {"before"}}},
        {"corvale://extract?archive=&item=x", {"", {"x"}}},
        {"corvale://extract?archive=/a.zip&item=&item=x&other=y&item=x", {"/a.zip", {"", "x", "x"}}},
        {"corvale://ann:secret@extract:99/some/path?archive=/a.zip", {"/a.zip", {}}},
        {"corvale://extract?archive=/a.zip#fragment", {"/a.zip", {}}},
        {"corvale://extract?archive=/a+b.zip&item=c%2Bd", {"/a+b.zip", {"c+d"}}},
    };
    for (const Case& c : cases) {
        const std::optional<HandOff> parsed = HandOffURL::parse(QString::fromUtf8(c.url));
        ASSERT_TRUE(parsed) << c.url;
        EXPECT_EQ(*parsed, c.expected) << c.url;
    }
}

}  // namespace
}  // namespace corvale
