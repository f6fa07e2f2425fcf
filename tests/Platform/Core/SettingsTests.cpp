/*
 * Checks the settings store and the bundle description against real files and literal JSON. The
 * fixture points the storage folder, which all `UserDefaults` objects share, at a scratch folder,
 * so a test can write through one object, read through another and look at the files on disk. The
 * bundle tests need no fixture: they parse text and compare the entries that come out.
 */
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/UserDefaults.h"

#include "tests/support/ScratchFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvale;

class UserDefaultsTest : public ::testing::Test {
protected:
    // `scratch` is a member, so its folder is ready before this body runs.
    UserDefaultsTest() { UserDefaults::setStorageFolder(QString::fromStdString(scratch.path().string())); }
    // This body runs before `scratch` is destroyed, so the setting is changed while the folder is
    // still there.
    ~UserDefaultsTest() override { UserDefaults::setStorageFolder(QString()); }
    test::ScratchFolder scratch;
};

TEST_F(UserDefaultsTest, BooleansPersistPerDomainInTheirOwnFile)
{
    {
        // The inner block ends the life of `preview` before the checks, which then read through
        // new objects.
        UserDefaults preview = UserDefaults::preview();
        EXPECT_FALSE(preview.boolForKey(UserDefaults::previewColumnOpenKey));
        preview.setBool(UserDefaults::previewColumnOpenKey, true);
        UserDefaults::application().setValue(UserDefaults::agentRegisteredForKey, QStringLiteral("/opt/Corvale.app"));
    }
    EXPECT_TRUE(UserDefaults::preview().boolForKey(UserDefaults::previewColumnOpenKey));
    EXPECT_FALSE(UserDefaults::application().contains(UserDefaults::previewColumnOpenKey));
    EXPECT_EQ(UserDefaults::application().stringForKey(UserDefaults::agentRegisteredForKey), QStringLiteral("/opt/Corvale.app"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((scratch / "com.ostrevan.corvale.preview.conf").string())));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((scratch / "com.ostrevan.corvale.conf").string())));
}

TEST_F(UserDefaultsTest, NonBooleanValuesReadAsTheFallback)
{
    // The file is written by hand to get a value `setBool` would not store: "maybe" yields
    // whichever fallback the caller passes, while "1" counts as true.
    test::writeFile(scratch / "com.ostrevan.corvale.preview.conf",
                    "[General]\nwelcomeArrowKeysSeen=maybe\npreviewColumnOpen=1\n");
    const UserDefaults preview = UserDefaults::preview();
    EXPECT_FALSE(preview.boolForKey(UserDefaults::welcomeArrowKeysSeenKey));
    EXPECT_TRUE(preview.boolForKey(UserDefaults::welcomeArrowKeysSeenKey, true));
    EXPECT_TRUE(preview.boolForKey(UserDefaults::previewColumnOpenKey));
}

TEST(BundleInfo, ReadsStringEntriesAndTreatsOthersAsAbsent)
{
    // The signing key is a number here, which must read as empty without failing the whole parse.
    const auto info = BundleInfo::fromJson(R"({"CFBundleVersion": "42", "CFBundleShortVersionString": "1.2",
        "SUFeedURL": "https://example.org/feed", "SUPublicEDKey": 7, "CorvaleSupportPageURL": "https://example.org/s"})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bundleVersion(), QStringLiteral("42"));
    EXPECT_EQ(info->shortVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(info->feedURL(), QStringLiteral("https://example.org/feed"));
    EXPECT_TRUE(info->signingKey().isEmpty());
    EXPECT_EQ(info->supportPageURL(), QStringLiteral("https://example.org/s"));
    for (const char* bad : {"", "[1,2]", "{not json"})
        EXPECT_FALSE(BundleInfo::fromJson(bad)) << bad;
    EXPECT_FALSE(BundleInfo::fromFile(QStringLiteral("/nonexistent/Info.json")));
}

TEST(BundleInfo, BuildNumbersAreWholeDecimalNumbersOrZero)
{
    // Signs and leading zeros are accepted; spaces, fractions, hex, exponents and non-ASCII digits
    // give 0. The largest qint64 passes, and one more overflows to 0.
    const std::pair<const char*, qint64> cases[] = {
        {"97", 97}, {"+97", 97}, {"-5", -5}, {"007", 7}, {"9223372036854775807", 9223372036854775807},
        {"1.0", 0}, {"", 0}, {" 97", 0}, {"97 ", 0}, {"9223372036854775808", 0}, {"0x10", 0}, {"+", 0},
        {"1e3", 0}, {"\xd9\xa3", 0} /* Arabic-Indic three */,
    };
    for (const auto& [text, build] : cases)
        EXPECT_EQ(BundleInfo::buildNumber(QString::fromUtf8(text)), build) << text;
    EXPECT_EQ(BundleInfo(QString(), QStringLiteral("97"), QString(), QString(), QString(), QString()).buildNumber(), 97);
}
