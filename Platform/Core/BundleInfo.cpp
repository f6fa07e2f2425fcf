/*
 * Loads the application's identifier, versions and URLs from a JSON file whose place is derived
 * from the running executable. current() chains the steps from bundleRoot through infoFilePath and
 * fromFile to fromJson; a file that cannot be opened or parsed yields a default BundleInfo, not an
 * error.
 */
#include "Platform/Core/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace corvale {

BundleInfo::BundleInfo(QString identifier, QString bundleVersion, QString shortVersion, QString feedURL,
                       QString signingKey, QString supportPageURL)
    : identifier_(std::move(identifier))
    , bundleVersion_(std::move(bundleVersion))
    , shortVersion_(std::move(shortVersion))
    , feedURL_(std::move(feedURL))
    , signingKey_(std::move(signingKey))
    , supportPageURL_(std::move(supportPageURL))
{
}

qint64 BundleInfo::buildNumber(const QString& bundleVersion)
{
    // toLongLong alone would let surrounding white space through.
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(bundleVersion).hasMatch())
        return 0;
    // Digits alone do not prove the value fits: 9223372036854775808 passes the pattern but
    // overflows qint64, so it gives 0, just as "1.2" does.
    bool fits = false;
    const qint64 number = bundleVersion.toLongLong(&fits, 10);
    return fits ? number : 0;
}

std::optional<BundleInfo> BundleInfo::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key or a value that is not a string, such as a bare 42, becomes a null QString, so
    // one bad entry does not reject the others.
    const auto entry = [&object](const QString& key) {
        const QJsonValue value = object.value(key);
        return value.isString() ? value.toString() : QString();
    };
    return BundleInfo(entry(identifierKey), entry(bundleVersionKey), entry(shortVersionKey), entry(feedURLKey),
                      entry(signingKeyKey), entry(supportPageKey));
}

std::optional<BundleInfo> BundleInfo::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB (1048576 bytes), which bounds the memory used whatever the file's size.
    constexpr qint64 limit = 1 << 20;
    return fromJson(file.read(limit));
}

QString BundleInfo::bundleRoot()
{
    const QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QDir folder = executable.absoluteDir();
    // Both layouts lead to the same root: /usr/libexec/corvale/tool goes up two folders to /usr,
    // /usr/bin/tool only one.
    if (folder.dirName() == QLatin1String("corvale") && QFileInfo(folder.absolutePath()).dir().dirName() == QLatin1String("libexec")) {
        folder.cdUp();
        folder.cdUp();
    } else {
        folder.cdUp();  // bin/
    }
    return folder.absolutePath();
}

QString BundleInfo::infoFilePath(const QString& bundleRoot)
{
    return QDir(bundleRoot).filePath(QStringLiteral("share/corvale/Info.json"));
}

BundleInfo BundleInfo::current()
{
    return fromFile(infoFilePath(bundleRoot())).value_or(BundleInfo());
}

}  // namespace corvale
