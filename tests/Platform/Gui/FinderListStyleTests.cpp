/*
 * Checks how icon and text sizes for a list view are derived from a nested settings map.
 * `finderListStyleFrom` takes an optional domain and a system font size, and returns sizes held
 * within limits or the starting values. The second half feeds Dolphin configuration text through
 * `FileManagerPreferences::fromDolphinConfig`, whose result has the same domain form and goes
 * through the same function.
 */
#include "Platform/Gui/FileManagerPreferences.h"
#include "Platform/Gui/FinderListStyle.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvale;

namespace {

// Lies inside the text range of 10 to 18, so as a fallback it comes through clamping unchanged.
constexpr double systemSize = 11;

QVariantMap domainWith(const QVariantMap& standardViewSettings)
{
    return QVariantMap{{QStringLiteral("StandardViewSettings"), standardViewSettings}};
}

// An invalid QVariant leaves its key out of the map, which is not the same as storing a value of
// the wrong kind.
QVariantMap sizes(const QVariant& icon, const QVariant& text)
{
    QVariantMap map;
    if (icon.isValid())
        map.insert(QStringLiteral("iconSize"), icon);
    if (text.isValid())
        map.insert(QStringLiteral("textSize"), text);
    return map;
}

}  // namespace

TEST(FinderListStyle, LookupRulesOverTheDomain)
{
    const QString v2 = QStringLiteral("ExtendedListViewSettingsV2");
    const QString list = QStringLiteral("ListViewSettings");
    // The extended settings win by being present, even when they are unusable: a string there
    // gives 16 and 11, not the 32 and 14 of the plain list settings. Sizes are limited to 16 to 64
    // for icons and 10 to 18 for text, so 128 and 40 become 64 and 18. The string "32" and the
    // boolean true are not converted to numbers.
    const struct {
        const char* name;
        std::optional<QVariantMap> domain;
        FinderListStyle expected;
    } rows[] = {
        {"no domain", std::nullopt, {16, systemSize}},
        {"no standard view settings", QVariantMap{}, {16, systemSize}},
        {"standard view settings not a dictionary", QVariantMap{{QStringLiteral("StandardViewSettings"), 5}}, {16, systemSize}},
        {"neither list key", domainWith({{QStringLiteral("IconViewSettings"), sizes(32, 14)}}), {16, systemSize}},
        {"list settings only", domainWith({{list, sizes(32, 14)}}), {32, 14}},
        {"extended wins over list", domainWith({{v2, sizes(20, 12)}, {list, sizes(32, 14)}}), {20, 12}},
        {"extended of the wrong kind does not fall back", domainWith({{v2, QStringLiteral("x")}, {list, sizes(32, 14)}}), {16, systemSize}},
        {"clamped above", domainWith({{list, sizes(128, 40)}}), {64, 18}},
        {"clamped below", domainWith({{list, sizes(8, 8)}}), {16, 10}},
        {"missing values", domainWith({{list, QVariantMap{}}}), {16, systemSize}},
        {"values that are not numbers", domainWith({{list, sizes(QStringLiteral("32"), true)}}), {16, systemSize}},
        {"integer and fractional numbers", domainWith({{list, sizes(qlonglong(24), 12.5)}}), {24, 12.5}},
        {"non-finite numbers count as missing", domainWith({{list, sizes(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity())}}), {16, systemSize}},
    };
    for (const auto& row : rows) {
        const FinderListStyle style = finderListStyleFrom(row.domain, systemSize);
        EXPECT_EQ(style.iconSize, row.expected.iconSize) << row.name;
        EXPECT_EQ(style.textSize, row.expected.textSize) << row.name;
    }
}

TEST(FinderListStyle, SystemSizeOutsideTheRangeIsClampedOnlyWhenSettingsExist)
{
    // The starting values come back untouched; a found settings dictionary clamps its
    // fall-back text size like any other.
    EXPECT_EQ(finderListStyleFrom(std::nullopt, 24).textSize, 24);
    EXPECT_EQ(finderListStyleFrom(domainWith({{QStringLiteral("ListViewSettings"), QVariantMap{}}}), 24).textSize, 18);
}

TEST(FileManagerPreferences, ReadsDolphinsDetailsView)
{
    // Only the `[DetailsMode]` group counts, and the key `IconSize[$i]` must not replace the 48
    // read from `IconSize`. The font's own size, the 14 after the family name in `ViewFont`,
    // applies only with `UseSystemFont=false`.
    const struct {
        const char* name;
        const char* config;
        std::optional<FinderListStyle> expected;  // none: no domain at all
    } rows[] = {
        {"no details group", "[General]\nShowFullPath=true\n", std::nullopt},
        {"icon size, system font", "[DetailsMode]\nIconSize=32\n", FinderListStyle{32, systemSize}},
        {"own font size", "[DetailsMode]\nIconSize=22\nUseSystemFont=false\nViewFont=Noto Sans,14,-1,5,50,0,0,0,0,0\n", FinderListStyle{22, 14}},
        {"older font size key", "[DetailsMode]\nUseSystemFont=false\nFontSize=12\n", FinderListStyle{16, 12}},
        {"system font ignores own size", "[DetailsMode]\nUseSystemFont=true\nFontSize=17\n", FinderListStyle{16, systemSize}},
        {"other groups around it", "[IconsMode]\nIconSize=96\n\n[DetailsMode]\n# comment\nIconSize=48\nIconSize[$i]=12\n[PreviewSettings]\nIconSize=3\n", FinderListStyle{48, systemSize}},
        {"huge icons are clamped", "[DetailsMode]\nIconSize=256\n", FinderListStyle{64, systemSize}},
        {"garbage values", "[DetailsMode]\nIconSize=big\n", FinderListStyle{16, systemSize}},
    };
    for (const auto& row : rows) {
        const auto domain = FileManagerPreferences::fromDolphinConfig(QString::fromUtf8(row.config));
        // This has to stop the test on a mismatch, because `row.expected` is dereferenced below on
        // the strength of `domain` alone.
        ASSERT_EQ(domain.has_value(), row.expected.has_value()) << row.name;
        if (!domain)
            continue;
        const FinderListStyle style = finderListStyleFrom(domain, systemSize);
        EXPECT_EQ(style.iconSize, row.expected->iconSize) << row.name;
        EXPECT_EQ(style.textSize, row.expected->textSize) << row.name;
    }
}
