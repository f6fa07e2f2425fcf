/*
 * Makes the badge text from an archive's suffix by dropping the leading dot and raising the case:
 * “.tar.gz” gives “TAR.GZ”.
 */
#include "CorvalePreview/FormatName.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "Platform/Core/PathConversion.h"

namespace corvale {

QString formatName(const std::filesystem::path& archive) { return formatName(ArchiveFormat::of(archive)); }

QString formatName(const ArchiveFormat& format)
{
    const std::string& suffix = format.suffix;
    // An empty suffix or a lone dot leaves no letters to show.
    if (suffix.size() > 1)
        return pathToQString(suffix.substr(1)).toUpper();
    return QStringLiteral("ZIP");
}

}  // namespace corvale
