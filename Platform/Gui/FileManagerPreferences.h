#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvale {

// Read-only access to the desktop file manager's list-view preferences, translated into the
// domain shape that finderListStyleFrom() understands. Today that is Dolphin's details view
// ("[DetailsMode]" in dolphinrc); other file managers keep theirs where we cannot read
// them, and then there is no domain.
class FileManagerPreferences {
public:
    // The domain from the user's configuration folder, or none.
    static std::optional<QVariantMap> read();
    // The domain from the text of a dolphinrc; none when it has no details-view group.
    static std::optional<QVariantMap> fromDolphinConfig(const QString& configText);
    // Where read() looks: $XDG_CONFIG_HOME/dolphinrc (default ~/.config/dolphinrc).
    static QString dolphinConfigPath();
};

}  // namespace corvale
