#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvale {

// What a hand-off carries from the agent to the application: the archive's path and the item
// paths inside it (none: the whole archive).
struct HandOff {
    QString archivePath;
    QStringList items;

    friend bool operator==(const HandOff&, const HandOff&) = default;
};

// corvale://extract?archive=…&item=…, built by the agent and read by the application. Both
// sides live here so that they cannot drift apart.
namespace HandOffURL {

inline const QString scheme = QStringLiteral("corvale");
inline const QString host = QStringLiteral("extract");

// Names and values are encoded as query components: "&", "#", "%", spaces and everything
// outside ASCII always, "=" in names; "+" and "/" stay as they are. None when no valid URL
// results, or when a value holds a NUL, which no path can.
std::optional<QString> build(const QString& archivePath, const QStringList& items);

// The hand-off a URL asks for, or none when the application must ignore it: another scheme or
// host (exact spelling), no "archive" item with a value, a NUL ("%00") in any name or value,
// or a text that is no URL at all.
// The first "archive" item counts; "item" items with a value are kept in order, empty ones
// and duplicates included.
std::optional<HandOff> parse(const QString& url);

}  // namespace HandOffURL
}  // namespace corvale
