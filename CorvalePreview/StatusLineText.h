#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace corvale {

class PercentFormatter;

// The texts of the bar below the table, as plain functions of the numbers they show.
namespace StatusLineText {

// Savings below this are not worth a percentage.
inline constexpr double smallestShownSaving = 0.005;

// "12 files, 3 folders · 8.4 MB, 3.1 MB compressed (-63%)". The folder part is left out at
// zero folders, the compressed part unless 0 < compressed < total.
QString summary(const FolderTotals& totals, std::uint64_t compressed, const PercentFormatter& percent);

// "1 selected, 4 KB" / "3 selected, 1.2 MB"; empty for no rows.
QString selection(qsizetype rowCount, std::uint64_t totalSize);

// What the archive takes on disk for the summary: a ZIP's sum of compressed entry sizes,
// otherwise the file's size now (0 when unknown or no archive).
std::uint64_t compressedSize(std::uint64_t zipCompressedTotal, const std::optional<std::filesystem::path>& archive);

// "Extraction unavailable: open the Corvale app once, then retry."
QString extractionUnavailable();
// The same where the preview has no session bus to reach the application through.
QString noSessionBus();
// "Extraction unavailable: Corvale could not be started. Retry, or reinstall it."
QString handOffFailed();

}  // namespace StatusLineText
}  // namespace corvale
