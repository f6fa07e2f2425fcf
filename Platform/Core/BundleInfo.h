#pragma once

#include <QString>

#include <optional>

namespace corvale {

// The bundle's information file (share/corvale/Info.json inside Corvale.app): version,
// update feed, signing key and support page. Tests construct one with any values.
class BundleInfo {
public:
    static inline const QString bundleVersionKey = QStringLiteral("CFBundleVersion");
    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString feedURLKey = QStringLiteral("SUFeedURL");
    static inline const QString signingKeyKey = QStringLiteral("SUPublicEDKey");
    static inline const QString supportPageKey = QStringLiteral("CorvaleSupportPageURL");
    static inline const QString identifierKey = QStringLiteral("CFBundleIdentifier");

    BundleInfo() = default;
    BundleInfo(QString identifier, QString bundleVersion, QString shortVersion, QString feedURL,
               QString signingKey, QString supportPageURL);

    // Empty strings stand for absent entries.
    QString identifier() const { return identifier_; }
    QString bundleVersion() const { return bundleVersion_; }
    QString shortVersion() const { return shortVersion_; }
    QString feedURL() const { return feedURL_; }
    QString signingKey() const { return signingKey_; }
    QString supportPageURL() const { return supportPageURL_; }
    // "CFBundleVersion" as a build number: an optional sign and decimal digits, nothing else,
    // within 64 bits; 0 otherwise.
    qint64 buildNumber() const { return buildNumber(bundleVersion_); }
    static qint64 buildNumber(const QString& bundleVersion);

    // None when the file is missing or not a JSON object; entries that are not strings are
    // treated as absent.
    static std::optional<BundleInfo> fromFile(const QString& path);
    static std::optional<BundleInfo> fromJson(const QByteArray& json);
    // The running program's bundle (found from /proc/self/exe); empty values when unreadable.
    static BundleInfo current();
    // Corvale.app of the running program: the folder above bin/ or libexec/corvale/.
    static QString bundleRoot();
    static QString infoFilePath(const QString& bundleRoot);

private:
    QString identifier_;
    QString bundleVersion_;
    QString shortVersion_;
    QString feedURL_;
    QString signingKey_;
    QString supportPageURL_;
};

}  // namespace corvale
