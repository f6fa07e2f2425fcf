// The update gate's status document on any bytes, and its verdict for any running build: a
// document decodes or is refused whole, a decoded one survives being written out and read
// again, and the verdict keeps only newer releases, newest first, in the document's order
// among equals, with no download address that is not a web page.

#include "fuzz/FuzzSupport.h"

#include "Corvale/UpdateStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace corvale;

namespace {

// All four fields are written even when empty or false. The keys have to be the ones
// StatusDocument::decode reads, or the round trip reports a change that the decoder did not make.
QJsonObject encoded(const StatusDocument::Entry& entry)
{
    return QJsonObject{{QStringLiteral("version"), entry.version},
                       {QStringLiteral("build"), entry.build},
                       {QStringLiteral("critical"), entry.critical},
                       {QStringLiteral("notes"), entry.notes}};
}

// Compares field by field, so a field added to Entry needs adding here and in encoded(), or its
// loss on the way round goes unnoticed.
bool sameEntry(const StatusDocument::Entry& a, const StatusDocument::Entry& b)
{
    return a.version == b.version && a.build == b.build && a.critical == b.critical && a.notes == b.notes;
}

QByteArray encoded(const StatusDocument& status)
{
    // An absent optional leaves its key out, which lets the second decode show it absent again;
    // releases is written even when the list is empty.
    QJsonObject object;
    if (status.latest)
        object.insert(QStringLiteral("latest"), encoded(*status.latest));
    if (status.minimumBuild)
        object.insert(QStringLiteral("minimumBuild"), *status.minimumBuild);
    if (status.download)
        object.insert(QStringLiteral("download"), *status.download);
    QJsonArray releases;
    for (const StatusDocument::Entry& entry : status.releases)
        releases.append(encoded(entry));
    object.insert(QStringLiteral("releases"), releases);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// QJsonValue holds integers as doubles: only those it keeps exactly can go round.
bool exactInJson(qint64 value) { return value >= -(qint64(1) << 53) && value <= (qint64(1) << 53); }

// Covers the minimum build, the latest build and the build of each release, since a single inexact
// number is enough to make the comparison fail. A false result skips the round trip only.
bool roundTrips(const StatusDocument& status)
{
    if (status.minimumBuild && !exactInJson(*status.minimumBuild))
        return false;
    if (status.latest && !exactInJson(status.latest->build))
        return false;
    for (const StatusDocument::Entry& entry : status.releases)
        if (!exactInJson(entry.build))
            return false;
    return true;
}

void checkVerdict(const StatusDocument& status, qint64 build)
{
    const std::optional<RequiredUpdate> required = status.verdict(build);
    // The comparison is strict: with a minimum of 100, build 99 needs the update and build 100
    // does not. Without a latest release there is no verdict, however old the build. The
    // dereferences of latest and minimumBuild further down depend on this condition having
    // matched.
    const bool expected = status.minimumBuild && build < *status.minimumBuild && status.latest;
    fuzz::check(required.has_value() == expected, "a verdict that does not follow the minimum build");
    if (!required)
        return;
    fuzz::check(required->latestVersion == status.latest->version && required->latestBuild == status.latest->build,
                "the latest release changed");
    fuzz::check(required->minimumBuild == *status.minimumBuild, "the minimum build changed");
    qsizetype newer = 0;
    // Each comparison adds 0 or 1: for running build 5 and releases 7, 3, 7 the count is 2. The
    // count alone would miss an older release standing in for a newer one, so the loop also tests
    // each build.
    for (const StatusDocument::Entry& entry : status.releases)
        newer += entry.build > build;
    fuzz::check(required->releases.size() == newer, "newer releases lost or older ones kept");
    for (qsizetype i = 0; i < required->releases.size(); ++i) {
        const UpdateRelease& release = required->releases[i];
        fuzz::check(release.build > build, "a release that is not newer");
        if (i > 0)
            fuzz::check(required->releases[i - 1].build >= release.build, "releases not newest first");
        if (i > 0 && required->releases[i - 1].build == release.build) {
            // Equal builds keep the document's order: the earlier one comes first there too.
            qsizetype before = -1, after = -1;
            // Keeps the first match for the previous release but the last match for this one,
            // because entries may be identical. With A, B, A all of one build, the pair B, A gives
            // before 1 and after 2; taking the first A would give 0 and a false alarm.
            for (qsizetype k = 0; k < status.releases.size(); ++k) {
                const StatusDocument::Entry& entry = status.releases[k];
                const UpdateRelease& previous = required->releases[i - 1];
                if (before < 0 && entry.build == previous.build && entry.version == previous.version && entry.notes == previous.notes
                    && entry.critical == previous.critical)
                    before = k;
                if (entry.build == release.build && entry.version == release.version && entry.notes == release.notes
                    && entry.critical == release.critical)
                    after = k;
            }
            // An index still at -1 means the verdict holds a release that matches no document
            // entry.
            fuzz::check(before >= 0 && after >= 0 && before <= after, "equal builds out of the document's order");
        }
    }
    // The address is optional, so a verdict without one passes even if the document gave one.
    if (required->download) {
        const QUrl& page = *required->download;
        fuzz::check(page.isValid() && !page.host().isEmpty(), "a download address without a host");
        fuzz::check(page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"), "a download address that is no web page");
    }
}

}  // namespace

// The first eight bytes are the running build, the rest the document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qint64 build = 0;
    const std::size_t head = std::min<std::size_t>(size, 8);
    // Most significant byte first: seven zero bytes and 0x05 give 5, eight 0xFF bytes give -1, so
    // negative builds are tried too. Inputs under eight bytes use what they have and leave the
    // document empty.
    for (std::size_t i = 0; i < head; ++i)
        build = qint64((quint64(build) << 8) | data[i]);
    const QByteArray json(reinterpret_cast<const char*>(data) + head, qsizetype(size - head));

    const std::optional<StatusDocument> status = StatusDocument::decode(json);
    if (!status)
        return 0;
    // Comes before the round-trip filter, so that builds too large for an exact round trip still
    // have their verdict checked.
    checkVerdict(*status, build);
    if (!roundTrips(*status))
        return 0;
    const std::optional<StatusDocument> again = StatusDocument::decode(encoded(*status));
    fuzz::check(again.has_value(), "a decoded document that does not decode once written out");
    // Presence is compared first; only then is it known that both entries can be dereferenced.
    fuzz::check(again->latest.has_value() == status->latest.has_value() && (!again->latest || sameEntry(*again->latest, *status->latest)),
                "the latest entry changed on the way round");
    fuzz::check(again->minimumBuild == status->minimumBuild && again->download == status->download, "a field changed on the way round");
    // Must precede the loop, which indexes the second list by the length of the first.
    fuzz::check(again->releases.size() == status->releases.size(), "releases lost on the way round");
    for (qsizetype i = 0; i < status->releases.size(); ++i)
        fuzz::check(sameEntry(again->releases[i], status->releases[i]), "a release changed on the way round");
    return 0;
}
