#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace corvale {

// One settings domain, stored as a native INI file "<domain>.conf" in ~/.config/ostrevan/.
// Copies share the same storage. Tests move every domain into a scratch folder through
// setStorageFolder() before they create one.
class UserDefaults {
public:
    static inline const QString previewDomain = QStringLiteral("com.ostrevan.corvale.preview");
    static inline const QString applicationDomain = QStringLiteral("com.ostrevan.corvale");

    // Keys, spelled exactly as the other programs and older versions know them.
    static inline const QString welcomeArrowKeysSeenKey = QStringLiteral("welcomeArrowKeysSeen");
    static inline const QString previewColumnOpenKey = QStringLiteral("previewColumnOpen");
    static inline const QString agentRegisteredForKey = QStringLiteral("agentRegisteredFor");

    explicit UserDefaults(const QString& domain);
    static UserDefaults preview();
    static UserDefaults application();

    QString domain() const { return domain_; }
    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // False (or the fallback) when the key is absent or does not hold a Boolean.
    bool boolForKey(const QString& key, bool fallback = false) const;
    void setBool(const QString& key, bool value);
    // Empty when absent.
    QString stringForKey(const QString& key) const;

    // Writes pending changes to disk now (they are also written when the last copy goes).
    void sync();

    // The folder holding every domain's file; empty restores ~/.config/ostrevan.
    static void setStorageFolder(const QString& folder);
    static QString storageFolder();

private:
    QString domain_;
    std::shared_ptr<QSettings> settings_;
};

}  // namespace corvale
