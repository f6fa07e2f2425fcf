#include "cli/ProtectedListing.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveLister.h"
#include "Extraction/ExtractorSettings.h"
#include "Extraction/SevenZipExtraction.h"
#include "cli/TerminalInteraction.h"

namespace corvale::cli {

namespace {

// Asks until a password opens the listing.
std::optional<std::vector<ArchiveEntry>> listThroughTool(const SevenZipTool& tool, const std::filesystem::path& archive)
{
    TerminalInteraction input(".", TerminalInteraction::PasswordSource::standardInput);
    for (bool wrong = false;; wrong = true) {
        const std::optional<std::string> password = input.askPassword(archive, wrong);
        if (!password)
            return std::nullopt;
        try {
            return tool.list(archive, password);
        } catch (const LibArchiveError& error) {
            if (error.code() != LibArchiveError::Code::passwordRequired)
                throw;
        }
    }
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> listWithPassword(const std::filesystem::path& archive)
{
    const SevenZipTool tool(ExtractorSettings().sevenZipTool);
    // Everything libarchive can list is listed as always; the password is read only when it
    // is needed.
    if (!tool.isAvailable() || !hasEncryptedListing(archive))
        return listArchiveEntries(archive);
    return listThroughTool(tool, archive);
}

}  // namespace corvale::cli
