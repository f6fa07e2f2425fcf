#pragma once

#include <QLocale>
#include <QString>

namespace corvale {

// A count in the user's locale: "1,234" in English, "1.234" in Italian. Without a language
// (the C locale of a session that sets none) the digits stand alone, as QLocale::c() writes
// them, and as the program wrote them before it followed the locale.
QString numberText(qint64 value, const QLocale& locale = QLocale());
// A measurement such as a pixel size: the locale's digits, never grouped ("4000 × 3000 px").
QString measureText(qint64 value, const QLocale& locale = QLocale());

}  // namespace corvale
