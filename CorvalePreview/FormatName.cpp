#include "CorvalePreview/FormatName.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "Platform/Core/PathConversion.h"

namespace corvale {

QString formatName(const std::filesystem::path& archive)
{
    const std::string& suffix = ArchiveFormat::of(archive).suffix;
    if (suffix.size() > 1)
        return pathToQString(suffix.substr(1)).toUpper();
    return QStringLiteral("ZIP");
}

}  // namespace corvale
