/*
 * Turns the server's JSON into a StatusDocument and works out from it whether a given build must
 * be replaced. Decoding stops at the first value of the wrong kind and yields nothing, so a
 * verdict never rests on a half-read document. The verdict then keeps the releases newer than the
 * build, and only there is the download text checked as an address.
 */
#include "Corvale/UpdateStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>

namespace corvale {

namespace {

// JSON numbers arrive as doubles unless written as integers; toVariant() keeps the two
// apart, so 120.0 and 1e2 are told from 120, as a strict decoder must.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return number.toLongLong();
}

std::optional<StatusDocument::Entry> decodeEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    const std::optional<qint64> build = integerValue(object.value(QLatin1String("build")));
    const QJsonValue critical = object.value(QLatin1String("critical"));
    const QJsonValue notes = object.value(QLatin1String("notes"));
    // A missing key reads as undefined and fails its type test, so absent and mistyped keys are
    // refused alike. Empty strings and any integer pass.
    if (!version.isString() || !build || !critical.isBool() || !notes.isString())
        return std::nullopt;
    return StatusDocument::Entry{version.toString(), *build, critical.toBool(), notes.toString()};
}

// A download page is a web page: anything but an absolute http(s) address is not opened.
std::optional<QUrl> downloadPage(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

}  // namespace

std::optional<StatusDocument> StatusDocument::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    StatusDocument status;

    const QJsonValue latest = object.value(QLatin1String("latest"));
    // Absent and null both mean "not given".
    if (!latest.isUndefined() && !latest.isNull()) {
        status.latest = decodeEntry(latest);
        // Without this test a malformed entry would look like an absent one, and verdict() would
        // then require nothing.
        if (!status.latest)
            return std::nullopt;
    }
    const QJsonValue minimumBuild = object.value(QLatin1String("minimumBuild"));
    if (!minimumBuild.isUndefined() && !minimumBuild.isNull()) {
        status.minimumBuild = integerValue(minimumBuild);
        if (!status.minimumBuild)
            return std::nullopt;
    }
    const QJsonValue download = object.value(QLatin1String("download"));
    if (!download.isUndefined() && !download.isNull()) {
        if (!download.isString())
            return std::nullopt;
        status.download = download.toString();
    }
    const QJsonValue releases = object.value(QLatin1String("releases"));
    // Unlike the three values above, null is refused here; an empty array is fine.
    if (!releases.isArray())
        return std::nullopt;
    for (const QJsonValue& value : releases.toArray()) {
        std::optional<Entry> entry = decodeEntry(value);
        if (!entry)
            return std::nullopt;
        status.releases.append(std::move(*entry));
    }
    return status;
}

std::optional<RequiredUpdate> StatusDocument::verdict(qint64 build) const
{
    // The minimum itself is still allowed: with a minimum of 120, build 120 passes and 119 does
    // not. Without a latest entry nothing is required, whatever the minimum.
    if (!minimumBuild || build >= *minimumBuild || !latest)
        return std::nullopt;
    RequiredUpdate required;
    required.latestVersion = latest->version;
    required.latestBuild = latest->build;
    required.minimumBuild = *minimumBuild;
    // Compared with the running build, not the minimum: for build 100, releases 90, 110, 100, 130
    // give 130, 110 after the sort.
    for (const Entry& entry : releases) {
        if (entry.build > build)
            required.releases.append(UpdateRelease{entry.version, entry.build, entry.critical, entry.notes});
    }
    // Stable, so entries with equal builds keep the document's order.
    std::stable_sort(required.releases.begin(), required.releases.end(),
                     [](const UpdateRelease& a, const UpdateRelease& b) { return a.build > b.build; });
    // An unusable address leaves the field empty; the update stays required.
    required.download = downloadPage(download);
    return required;
}

}  // namespace corvale
