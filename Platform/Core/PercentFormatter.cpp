#include "Platform/Core/PercentFormatter.h"

#include <cmath>

namespace corvale {

QString PercentFormatter::text(double fraction) const
{
    if (!std::isfinite(fraction))
        return QString();
    // std::round takes halves away from zero; "+ 0.0" turns a rounded -0 into 0.
    const double whole = std::round(fraction * 100.0) + 0.0;
    return locale_.toString(whole, 'f', 0) + locale_.percent();
}

}  // namespace corvale
