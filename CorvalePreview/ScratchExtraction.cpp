#include "CorvalePreview/ScratchExtraction.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FailureDescription.h"
#include "Extraction/ExtractionInteraction.h"
#include "Extraction/Extractor.h"
#include "Extraction/FileSystemOps.h"

#include <algorithm>

namespace corvale {

namespace {

// Nobody is asked anything: the folder is given, and a password is for "Extract Selected…".
class QuietInteraction : public ExtractionInteraction {
public:
    explicit QuietInteraction(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path&, bool) override { return folder_; }
    std::optional<std::string> askPassword(const std::filesystem::path&, bool) override { return std::nullopt; }
    void showProgress(const LocalizableText&, const ExtractionProgress&) override {}
    void closeProgress() override {}
    void report(const ExtractionReport&) override {}

private:
    std::filesystem::path folder_;
};

std::filesystem::path freshFolderIn(const std::filesystem::path& privateFolder)
{
    std::string pattern = (privateFolder / "XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throwFileError(privateFolder);
    return pattern;
}

std::vector<std::filesystem::path> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
}

ScratchExtraction::Outcome outcomeOf(const std::exception_ptr& error)
{
    if (describeFailure(error).cancelled)
        return ScratchExtraction::Outcome::cancelled;
    if (const auto* failure = errorOf<LibArchiveError>(error); failure && failure->code() == LibArchiveError::Code::passwordRequired)
        return ScratchExtraction::Outcome::passwordRequired;
    return ScratchExtraction::Outcome::failed;
}

}  // namespace

ScratchExtraction::Result ScratchExtraction::run(const std::filesystem::path& archive, const std::vector<std::string>& items,
                                                 const std::filesystem::path& privateFolder, const CancellationFlagRef& flag)
{
    Result result;
    std::filesystem::path folder;
    try {
        folder = freshFolderIn(privateFolder);
        QuietInteraction interaction(folder);
        ExtractorSettings settings;
        settings.cancellation = flag;
        Extractor(interaction, settings).extractItems(items, archive, folder, std::nullopt);
        // The writers look at the flag between blocks; one set after the last block still
        // means the user no longer wants the file.
        if (isCancelled(flag.get()))
            throw LibArchiveError::cancelled();
        result.written = namesIn(folder);
        if (result.written.empty())
            result.report = noSuchItemReport(archive, items.empty() ? std::string() : items.front());
        else
            result.outcome = Outcome::written;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        result.outcome = outcomeOf(error);
        if (result.outcome == Outcome::failed)
            result.report = extractionReport(archive, error);
    }
    if (result.outcome != Outcome::written) {
        result.written.clear();
        if (!folder.empty())
            removeTree(folder);
    }
    return result;
}

}  // namespace corvale
