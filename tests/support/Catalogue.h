#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace corvale::test {

// One message of a Qt Linguist catalogue (.ts) as its translator left it.
struct CatalogueMessage {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished" … or empty for a finished translation
};
std::vector<CatalogueMessage> catalogueMessages(const QString& path);

// The texts a person sees in `window` and its visible children: labels, buttons, table
// headers and the window's title.
QStringList shownTexts(QWidget& window);

// Those of `shown` that are still a catalogue's English source, though it has a translation
// that says something else: texts that bypass the translation system. Each text counts whole
// and also line by line.
QStringList untranslated(const QStringList& shown, const std::vector<CatalogueMessage>& messages);

// An Italian user's session: LANGUAGE=it and LANG=it_IT.UTF-8, as a login sets them, with no
// LC_* overriding them. Call it before the application object is made (from a static
// initializer), so that Qt reads the locale from it.
bool enterItalianSession();

// Expects each of `expected` among the texts shown in `window`, and no text shown that
// `catalogue` translates still in English.
void expectShownTranslated(QWidget& window, const QStringList& expected, const QString& catalogue);

// Saves a picture of `window` as NAME.png in `folder` for a person to look at.
void saveScreenshot(QWidget& window, const QString& folder, const QString& name);

}  // namespace corvale::test
