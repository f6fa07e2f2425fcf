#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "Extraction/ExtractionProgress.h"
#include "Extraction/OutputFile.h"

#include <filesystem>

namespace corvale {

// Writes one ZIP member that isDecodableZipEntry takes, and that is no link, to `target`,
// whose folder must exist, and gives it the member's date. Any other member throws
// ZipEntryError::unsupported (callers leave those out before). Other failures are the
// reader's ZipEntryError or the file layer's std::system_error; a failed member leaves
// nothing at the target.
void writeZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target,
                   OutputFile::Existing existing = OutputFile::Existing::replace, ExtractionProgress* progress = nullptr);

// The longest link text that is read: far past what a file system takes (PATH_MAX).
inline constexpr std::size_t linkTextLimit = 65536;

// Makes the symbolic link a member stands for at `target`, whose folder must exist: its data
// is the link's text, which may point anywhere, as the archive says. Callers make sure that
// nothing is later written through it.
void writeZipSymbolicLink(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target,
                          ExtractionProgress* progress = nullptr);

}  // namespace corvale
