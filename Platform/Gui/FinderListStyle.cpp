/*
 * Turns the file manager's nested preference map into an icon side and a text size. The lookup
 * descends through two dictionary levels, and a missing or mistyped level ends it with the
 * starting values. Numbers found at the bottom are clamped to the supported ranges. The reading
 * variant only supplies the two inputs, so the lookup itself depends on nothing but its arguments.
 */
#include "Platform/Gui/FinderListStyle.h"

#include "Platform/Gui/FileManagerPreferences.h"
#include "Platform/Gui/Fonts.h"

#include <algorithm>
#include <cmath>

namespace corvale {

namespace {

std::optional<QVariantMap> asDictionary(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

// Numbers only: text that looks like one, Booleans and non-finite values do not count.
std::optional<double> asNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        const double number = value.toDouble();
        // NaN would pass through std::clamp unchanged, because comparisons with it are false.
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

FinderListStyle finderListStyleFrom(const std::optional<QVariantMap>& domain, double systemFontSize)
{
    // Returned without the clamping below: a system size of 9 stays 9 here, but becomes 10 once a
    // settings dictionary is found.
    const FinderListStyle start{16, systemFontSize};
    if (!domain)
        return start;
    const auto standard = asDictionary(domain->value(QStringLiteral("StandardViewSettings")));
    if (!standard)
        return start;
    // The newer key wins when present, even when its value is unusable.
    QVariant found;
    if (standard->contains(QStringLiteral("ExtendedListViewSettingsV2")))
        found = standard->value(QStringLiteral("ExtendedListViewSettingsV2"));
    else if (standard->contains(QStringLiteral("ListViewSettings")))
        found = standard->value(QStringLiteral("ListViewSettings"));
    else
        return start;
    const auto settings = asDictionary(found);
    if (!settings)
        return start;
    // Each size falls back on its own: iconSize 128 without a textSize, at system size 13, gives
    // {64, 13}.
    const double iconSize = asNumber(settings->value(QStringLiteral("iconSize"))).value_or(16);
    const double textSize = asNumber(settings->value(QStringLiteral("textSize"))).value_or(systemFontSize);
    return {std::clamp(iconSize, 16.0, 64.0), std::clamp(textSize, 10.0, 18.0)};
}

FinderListStyle readFinderListStyle()
{
    return finderListStyleFrom(FileManagerPreferences::read(), Fonts::systemFontSize());
}

}  // namespace corvale
