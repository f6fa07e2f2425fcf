#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvale {

// Icon side and text size of the file manager's list view, in points.
struct FinderListStyle {
    double iconSize = 16;
    double textSize = 13;
    friend bool operator==(const FinderListStyle&, const FinderListStyle&) = default;
};

// The lookup over the file manager's preference domain, given as a key → value map shaped
// like the desktop's own: {"StandardViewSettings": {"ExtendedListViewSettingsV2" or
// "ListViewSettings": {"iconSize": n, "textSize": n}}}. No domain (nullopt) gives the
// starting values (16, systemFontSize).
FinderListStyle finderListStyleFrom(const std::optional<QVariantMap>& domain, double systemFontSize);

// The same for this desktop: the file manager's preferences as FileManagerPreferences reads
// them, with the application font's point size as the system size.
FinderListStyle readFinderListStyle();

}  // namespace corvale
