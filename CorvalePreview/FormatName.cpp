#include "CorvalePreview/FormatName.h"

#include <array>

namespace corvale {

QString formatName(const std::filesystem::path& archive)
{
    static const std::array<QString, 5> tarSuffixes{".tar.gz", ".tar.bz2", ".tar.xz", ".tar.z", ".tar.lzma"};
    const QString name = QString::fromStdString(archive.filename().string()).toLower();
    for (const QString& suffix : tarSuffixes) {
        if (name.endsWith(suffix))
            return suffix.mid(1).toUpper();
    }
    const QString extension = QString::fromStdString(archive.extension().string());
    if (extension.size() > 1)
        return extension.mid(1).toUpper();
    return QStringLiteral("ZIP");
}

}  // namespace corvale
