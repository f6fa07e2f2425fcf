#pragma once

#include <QString>

#include <filesystem>

namespace corvale {

struct ArchiveFormat;

// The format badge's text: the two-part suffix of a compressed tar ("TAR.GZ"), else the
// extension in upper case, else "ZIP".
QString formatName(const std::filesystem::path& archive);
// The same for a format already worked out, such as an archive's inside another one.
QString formatName(const ArchiveFormat& format);

}  // namespace corvale
