#pragma once

#include <QLocale>
#include <QString>

namespace corvale {

// Fractions as whole per cent in the user's locale: -0.63 → "-63%". Halves round away
// from zero, and a value that rounds to zero never shows a minus sign.
class PercentFormatter {
public:
    explicit PercentFormatter(const QLocale& locale = QLocale()) : locale_(locale) {}
    // Empty for a value that is not a finite number.
    QString text(double fraction) const;

private:
    QLocale locale_;
};

}  // namespace corvale
