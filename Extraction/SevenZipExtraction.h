#pragma once

#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/SevenZipTool.h"

namespace corvale {

// Writes a 7z archive through 7zz as extractWithLibArchive writes any archive: the same
// entries under the same names (items, `destination`, "__MACOSX" and ".DS_Store" left out),
// the same dates and permissions, links and special files left out and counted. The tool
// unpacks into a private folder made in `stagingParent` (on the destination's file system),
// from which the files are moved into place; that folder goes on every way out, so a failure
// leaves only what a failure of the libarchive writer would. Never follows or creates a link.
// Throws LibArchiveError (passwordRequired, failed), ExtractorError::toolFailed and the file
// layer's std::system_error.
std::int64_t extractWithSevenZip(const SevenZipTool& tool, const std::vector<std::string>& items, const std::filesystem::path& archive,
                                 const std::filesystem::path& folder, const std::filesystem::path& stagingParent,
                                 const std::optional<std::string>& password, const DestinationFunction& destination,
                                 ExtractionProgress* progress = nullptr);

// A 7z archive whose listing itself is encrypted (7zz -mhe=on): libarchive cannot read its
// headers, so only a password shows what it holds.
bool hasEncryptedListing(const std::filesystem::path& archive);

}  // namespace corvale
