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

}  // namespace corvale::test
