#pragma once

#include "ArchiveCore/ArchiveFormat.h"
#include "Extraction/ExtractionInteraction.h"
#include "Extraction/ExtractorSettings.h"
#include "Extraction/LibArchiveExtraction.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// Unpacks one archive per call, by the engine the archive and the request call for (see
// chooseEngine), behind the interaction's progress display. Failures are thrown after the
// progress display has closed: ExtractorError, NotRegularFileError, the readers' errors,
// LibArchiveError (cancelled too), and the file layer's std::system_error. Whatever a failed
// call deletes, it made itself.
class Extractor {
public:
    explicit Extractor(ExtractionInteraction& interaction, ExtractorSettings settings = {});

    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path& archive, bool itemsSelected);

    // The whole archive into a new folder named after it in `folder`; a single compressed
    // file becomes one file there.
    void extractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder, const std::optional<std::string>& password);

    // The selected item paths, each under a new top-level name in `folder`.
    void extractItems(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                      const std::optional<std::string>& password);

    // "Extracting “NAME”…"
    static LocalizableText progressText(const std::filesystem::path& archive);

private:
    std::int64_t writeWhole(const ArchiveFormat& format, const std::filesystem::path& archive, const std::filesystem::path& target,
                            const std::optional<std::string>& password, ExtractionProgress& progress);
    // The libarchive writer, and 7zz for the 7z encryption it cannot decrypt.
    std::int64_t writeWithLibArchive(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                                     const std::filesystem::path& stagingParent, const std::optional<std::string>& password,
                                     const DestinationFunction& destination, ExtractionProgress& progress, const std::function<void()>& discardWritten);
    std::int64_t writeItems(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                            const std::optional<std::string>& password, ExtractionProgress& progress);

    ExtractionInteraction& interaction_;
    ExtractorSettings settings_;
};

}  // namespace corvale
