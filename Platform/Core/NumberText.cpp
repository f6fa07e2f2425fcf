/*
 * Writes integers with a locale's digits: numberText() leaves grouping to the locale unless its
 * language is C, measureText() turns it off throughout.
 */
#include "Platform/Core/NumberText.h"

namespace corvale {

QString numberText(qint64 value, const QLocale& locale)
{
    if (locale.language() != QLocale::C)
        return locale.toString(value);
    QLocale plain = locale;
    // Added to the options already set, which stay.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value);
}

QString measureText(qint64 value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value);
}

}  // namespace corvale
