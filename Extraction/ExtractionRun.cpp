#include "Extraction/ExtractionRun.h"

#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "Extraction/ExtractionReport.h"
#include "Extraction/SevenZipExtraction.h"

#include <set>

namespace corvale {

namespace {

// A listing that only a password opens asks for it first, as encrypted members do, when a
// tool is there to use it.
bool needsPassword(const std::filesystem::path& archive, const ExtractorSettings& settings)
{
    return hasEncryptedEntries(archive) || (SevenZipTool(settings.sevenZipTool).isAvailable() && hasEncryptedListing(archive));
}

// The names directly in a folder; empty when it cannot be read.
std::set<std::filesystem::path> namesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename());
    return names;
}

bool isPartial(const std::exception_ptr& error)
{
    const ExtractorError* failure = errorOf<ExtractorError>(error);
    return failure && failure->code() == ExtractorError::Code::partial;
}

}  // namespace

ExtractionRun::ExtractionRun(ExtractionInteraction& interaction, ExtractorSettings settings) : interaction_(interaction), settings_(std::move(settings)) {}

RunOutcome ExtractionRun::run(const std::filesystem::path& archive, const std::vector<std::string>& items)
{
    // A FIFO or a device is refused before anything is asked: there is nothing to extract.
    try {
        requireRegularFile(archive.c_str());
    } catch (...) {
        interaction_.report(extractionReport(archive, std::current_exception()));
        return RunOutcome::failed;
    }
    Extractor extractor(interaction_, settings_);
    const std::optional<std::filesystem::path> folder = extractor.chooseDestination(archive, !items.empty());
    if (!folder)
        return RunOutcome::cancelled;
    std::optional<std::string> password;
    if (needsPassword(archive, settings_)) {
        password = interaction_.askPassword(archive, false);
        if (!password)
            return RunOutcome::passwordNotGiven;
    }
    for (;;) {
        std::exception_ptr failure;
        try {
            if (items.empty()) {
                extractor.extractArchive(archive, *folder, password);
                return RunOutcome::completed;
            }
            // Every item that names something gets a new name in the folder; a request whose
            // items all name nothing would otherwise end in silence with nothing written.
            const std::set<std::filesystem::path> before = namesIn(*folder);
            extractor.extractItems(items, archive, *folder, password);
            if (namesIn(*folder) != before)
                return RunOutcome::completed;
            interaction_.report(noSuchItemReport(archive, items.front()));
            return RunOutcome::failed;
        } catch (const LibArchiveError& error) {
            if (error.code() != LibArchiveError::Code::passwordRequired) {
                failure = std::current_exception();
            } else {
                // A password given before and refused again is wrong, whatever the writer
                // could tell.
                std::optional<std::string> next = interaction_.askPassword(archive, error.wrong() || password.has_value());
                if (!next)
                    return RunOutcome::passwordNotGiven;
                password = std::move(next);
                continue;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Stopped on request: what the run made is gone, and there is nothing to tell.
        if (describeFailure(failure).cancelled)
            return RunOutcome::cancelled;
        interaction_.report(extractionReport(archive, failure));
        return isPartial(failure) ? RunOutcome::partial : RunOutcome::failed;
    }
}

}  // namespace corvale
