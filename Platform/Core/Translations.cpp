/*
 * Loads the program's catalogue first and lets its language decide which Qt catalogue to look for;
 * when ours fails to load, nothing is installed and the result is empty.
 */
#include "Platform/Core/Translations.h"

#include "Platform/Core/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace corvale {

QString Translations::bundleFolder()
{
    return QDir(BundleInfo::bundleRoot()).filePath(QStringLiteral("share/corvale/translations"));
}

QString Translations::install(const QLocale& locale, const QString& folder)
{
    auto* ours = new QTranslator(QCoreApplication::instance());
    if (!ours->load(locale, QStringLiteral("corvale"), QStringLiteral("_"), folder)) {
        delete ours;
        return QString();
    }
    QCoreApplication::installTranslator(ours);
    auto* qt = new QTranslator(QCoreApplication::instance());
    // Asks for the language of the catalogue found, not the requested locale, whose first language
    // may have had none.
    if (qt->load(QLocale(ours->language()), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return ours->language();
}

}  // namespace corvale
