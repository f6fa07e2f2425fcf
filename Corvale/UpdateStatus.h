#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvale {

// What the maker's status document says, and what it means for a running build. Plain
// values over QtCore, so that the decoder can be exercised on any bytes without a network.
struct UpdateRelease {
    QString version;
    qint64 build = 0;
    bool critical = false;
    QString notes;
    bool operator==(const UpdateRelease&) const = default;
};

struct RequiredUpdate {
    QString latestVersion;
    qint64 latestBuild = 0;
    qint64 minimumBuild = 0;
    QList<UpdateRelease> releases;  // newest first
    std::optional<QUrl> download;
    bool operator==(const RequiredUpdate&) const = default;
};

// The status document as the server sends it. Decoding is strict: a missing "releases", an
// entry without one of its four keys, or any value of the wrong JSON type (a build as a
// string or with a fraction) rejects the whole document.
struct StatusDocument {
    struct Entry {
        QString version;
        qint64 build = 0;
        bool critical = false;
        QString notes;
    };
    std::optional<Entry> latest;
    std::optional<qint64> minimumBuild;
    std::optional<QString> download;
    QList<Entry> releases;

    static std::optional<StatusDocument> decode(const QByteArray& json);
    // What the document says for a running build: none when nothing is required.
    std::optional<RequiredUpdate> verdict(qint64 build) const;
};

}  // namespace corvale
