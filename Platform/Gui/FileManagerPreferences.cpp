#include "Platform/Gui/FileManagerPreferences.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QStandardPaths>

namespace corvale {

namespace {

// The one group we read, as a key → raw value table. KDE's files are INI-like but not
// QSettings' INI (no quoting, "[$i]" flags, localized keys), so they are read by hand.
QHash<QString, QString> detailsModeGroup(const QString& configText, bool* found)
{
    QHash<QString, QString> values;
    bool inGroup = false;
    *found = false;
    const QStringList lines = configText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[DetailsMode]");
            *found = *found || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0)
            continue;
        QString key = line.left(equals).trimmed();
        if (key.contains(QLatin1Char('[')))
            continue;  // a translated or flagged variant of a key
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

std::optional<double> positiveNumber(const QString& text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && number > 0)
        return number;
    return std::nullopt;
}

}  // namespace

std::optional<QVariantMap> FileManagerPreferences::fromDolphinConfig(const QString& configText)
{
    bool found = false;
    const auto group = detailsModeGroup(configText, &found);
    if (!found)
        return std::nullopt;
    QVariantMap list;
    if (const auto icon = positiveNumber(group.value(QStringLiteral("IconSize"))))
        list.insert(QStringLiteral("iconSize"), *icon);
    // Dolphin follows the system font unless told otherwise; then its own font names the size.
    if (group.value(QStringLiteral("UseSystemFont")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        std::optional<double> size;
        QFont font;
        const QString viewFont = group.value(QStringLiteral("ViewFont"));
        if (!viewFont.isEmpty() && font.fromString(viewFont) && font.pointSizeF() > 0)
            size = font.pointSizeF();
        if (!size)
            size = positiveNumber(group.value(QStringLiteral("FontSize")));
        if (size)
            list.insert(QStringLiteral("textSize"), *size);
    }
    QVariantMap standard;
    standard.insert(QStringLiteral("ListViewSettings"), list);
    QVariantMap domain;
    domain.insert(QStringLiteral("StandardViewSettings"), standard);
    return domain;
}

QString FileManagerPreferences::dolphinConfigPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("dolphinrc"));
}

std::optional<QVariantMap> FileManagerPreferences::read()
{
    QFile file(dolphinConfigPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // A preferences file is small; anything huge is not one we want to parse.
    constexpr qint64 limit = 1 << 20;
    return fromDolphinConfig(QString::fromUtf8(file.read(limit)));
}

}  // namespace corvale
