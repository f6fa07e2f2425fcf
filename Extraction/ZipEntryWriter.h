#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "Extraction/ExtractionProgress.h"
#include "Extraction/OutputFile.h"

#include <filesystem>

namespace corvale {

// Writes one stored or deflated ZIP member to `target`, whose folder must exist, and gives
// it the member's date. A member that isReadableZipEntry refuses throws
// ZipEntryError::unsupported (callers leave those out before). Other failures are the
// reader's ZipEntryError or the file layer's std::system_error; a failed member leaves
// nothing at the target.
void writeZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target,
                   OutputFile::Existing existing = OutputFile::Existing::replace, ExtractionProgress* progress = nullptr);

}  // namespace corvale
