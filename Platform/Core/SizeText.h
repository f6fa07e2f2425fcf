#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace corvale {

// A byte count as the file manager shows it ("999 bytes", "1 KB", "1.2 MB"), in the user's
// language and with the locale's decimal sign. Counts beyond what a signed 64-bit number
// holds are shown as 2^63 − 1 bytes.
QString sizeText(std::uint64_t count, const QLocale& locale = QLocale());
QString sizeText(std::int64_t count, const QLocale& locale);

}  // namespace corvale
