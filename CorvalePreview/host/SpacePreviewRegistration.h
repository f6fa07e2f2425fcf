#pragma once

#include "Platform/Core/ServiceRegistration.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace corvale {

// The opt-in that lets Space in GNOME Files open Corvale's preview: a session-bus service
// file for the file manager's previewer name, written into the user's services folder and
// removed again. The name may belong to another previewer, so a file without our marker line
// is never overwritten or removed.
class SpacePreviewRegistration {
public:
    static inline const QString busName = QStringLiteral("org.gnome.NautilusPreviewer");
    static inline const QString objectPath = QStringLiteral("/org/gnome/NautilusPreviewer");
    static inline const QString serveFlag = QStringLiteral("--serve-space-preview");
    // The first line of our template: what tells our file from another previewer's.
    static inline const QByteArray marker = QByteArrayLiteral("# Corvale space preview: written by corvale-preview --enable-space-preview");

    struct Outcome {
        bool succeeded;
        QString line;  // one line for the person who ran the command
    };

    // `executable` is the program the bus is to start; `bus` empty means no session bus.
    SpacePreviewRegistration(QString jobDescription, QString executable, QString servicesFolder, std::optional<QDBusConnection> bus);
    // This copy's template and program, the user's services folder, the session bus.
    static SpacePreviewRegistration current();

    Outcome enable();
    Outcome disable();

    QString serviceFilePath() const { return files_.serviceFilePath(); }

private:
    enum class Existing { none, ours, foreign };
    Existing existingFile() const;
    struct Owner {
        enum class Kind { nobody, corvale, other } kind = Kind::nobody;
        qint64 pid = 0;  // 0 when the bus did not say
    };
    // Who holds the name on the bus now: nobody, a running copy of this preview, or another.
    Owner owner() const;

    QString executable_;
    ServiceRegistration files_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace corvale
