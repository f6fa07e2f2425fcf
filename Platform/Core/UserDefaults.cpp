/*
 * Keeps settings in one INI file per domain, read and written through QSettings. The constructor
 * fixes the file from storageFolder() and the domain, and the accessors pass straight to that
 * QSettings object, apart from the stricter readings in boolForKey and stringForKey. A storage
 * folder set by setStorageFolder therefore has to be in place before an object is constructed.
 */
#include "Platform/Core/UserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace corvale {

namespace {

// Returned by reference, so that setStorageFolder can assign to the one string that storageFolder
// reads.
QString& storageOverride()
{
    static QString folder;
    return folder;
}

}  // namespace

UserDefaults::UserDefaults(const QString& domain)
    : domain_(domain)
{
    // On Linux QSettings' native format is this INI file; naming the path ourselves lets the
    // tests (and only they) move the storage.
    settings_ = std::make_shared<QSettings>(filePath(), QSettings::IniFormat);
}

UserDefaults UserDefaults::preview() { return UserDefaults(previewDomain); }
UserDefaults UserDefaults::application() { return UserDefaults(applicationDomain); }

QString UserDefaults::filePath() const
{
    return QDir(storageFolder()).filePath(domain_ + QStringLiteral(".conf"));
}

bool UserDefaults::contains(const QString& key) const { return settings_->contains(key); }
QVariant UserDefaults::value(const QString& key) const { return settings_->value(key); }
void UserDefaults::setValue(const QString& key, const QVariant& value) { settings_->setValue(key, value); }
void UserDefaults::remove(const QString& key) { settings_->remove(key); }
void UserDefaults::sync() { settings_->sync(); }

// Case and surrounding spaces do not matter: " TRUE " reads as true. Other text, such as "yes",
// gives the fallback, just as a missing key does.
bool UserDefaults::boolForKey(const QString& key, bool fallback) const
{
    const QVariant stored = settings_->value(key);
    if (!stored.isValid())
        return fallback;
    // INI files hold text; only the spellings QSettings itself writes count as Booleans.
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

void UserDefaults::setBool(const QString& key, bool value) { settings_->setValue(key, value); }

// A missing key gives an invalid QVariant, which ends as an empty string; callers cannot tell it
// from a stored empty one.
QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant stored = settings_->value(key);
    return stored.canConvert<QString>() ? stored.toString() : QString();
}

// Passing an empty string brings back the default folder.
void UserDefaults::setStorageFolder(const QString& folder) { storageOverride() = folder; }

QString UserDefaults::storageFolder()
{
    if (!storageOverride().isEmpty())
        return storageOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ostrevan"));
}

}  // namespace corvale
