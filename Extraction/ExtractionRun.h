#pragma once

#include "Extraction/ExtractionInteraction.h"
#include "Extraction/ExtractorSettings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace corvale {

// How a run ended.
enum class RunOutcome {
    completed,
    cancelled,           // at the destination
    passwordNotGiven,    // a password was needed and the prompt was cancelled or could not be answered
    failed,              // reported
    partial              // reported; what was written stays
};

// One extraction run from the destination onwards: choose the folder, ask for a password
// when the archive shows encrypted members, extract, ask again for as long as the password
// is missing or wrong, and report any other failure. Written once, for every front end.
class ExtractionRun {
public:
    explicit ExtractionRun(ExtractionInteraction& interaction, ExtractorSettings settings = {});

    // `items` empty: the whole archive.
    RunOutcome run(const std::filesystem::path& archive, const std::vector<std::string>& items);

private:
    ExtractionInteraction& interaction_;
    ExtractorSettings settings_;
};

}  // namespace corvale
