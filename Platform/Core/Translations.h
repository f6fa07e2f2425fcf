#pragma once

#include <QLocale>
#include <QString>

namespace corvale {

// The program's catalogue (corvale_<language>.qm in the bundle's share/corvale/translations)
// and Qt's own (qtbase_<language>.qm, for the texts of its dialogs), for the first of the
// locale's languages that we have a catalogue for. Qt's is taken in that same language only,
// so that a window never mixes two languages; without a catalogue of ours the program stays
// English. Installed on the application object, which owns them.
class Translations {
public:
    static QString bundleFolder();
    // The language that was installed ("it_IT"), or empty when the program stays English.
    static QString install(const QLocale& locale = QLocale(), const QString& folder = bundleFolder());
};

}  // namespace corvale
