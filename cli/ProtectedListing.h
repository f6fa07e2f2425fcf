#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace corvale::cli {

// The archive's members, as listArchiveEntries gives them, and those of a 7z archive whose
// listing is encrypted through 7zz, with passwords read one line at a time from standard
// input for as long as they are wrong. None when the input ends first: the prompt it would
// have answered is then on standard error. Throws what the readers throw.
std::optional<std::vector<ArchiveEntry>> listWithPassword(const std::filesystem::path& archive);

}  // namespace corvale::cli
