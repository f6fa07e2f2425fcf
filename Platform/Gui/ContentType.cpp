/*
 * Compares MIME types by name and then by inheritance; an invalid type conforms to nothing.
 */
#include "Platform/Gui/ContentType.h"

namespace corvale {

bool ContentType::conformsTo(const ContentType& other) const
{
    if (!isValid() || !other.isValid())
        return false;
    return mime_.name() == other.mime_.name() || mime_.inherits(other.mime_.name());
}

}  // namespace corvale
