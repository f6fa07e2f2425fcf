#pragma once

#include <QString>

#include <filesystem>

namespace corvale {

// The format badge's text: the two-part suffix of a compressed tar ("TAR.GZ"), else the
// extension in upper case, else "ZIP".
QString formatName(const std::filesystem::path& archive);

}  // namespace corvale
