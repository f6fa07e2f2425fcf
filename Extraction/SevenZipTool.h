#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "Extraction/ToolRunner.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// 7-Zip's own program, for the 7z encryption that libarchive lists but cannot decrypt. The
// password reaches it on its standard input, never on its command line, which every user of
// the machine can read in the process list. Names are matched literally (no wildcards, case
// counts) and taken whole from the archive's root.
class SevenZipTool {
public:
    explicit SevenZipTool(std::filesystem::path executable = "/usr/bin/7zz", std::chrono::milliseconds stallLimit = toolStallLimit,
                          const CancellationFlag* cancellation = nullptr);

    const std::filesystem::path& executable() const { return executable_; }
    bool isAvailable() const;

    // The members, also of an archive whose listing is itself encrypted. Throws
    // LibArchiveError::passwordRequired when it takes a password that is missing or wrong,
    // LibArchiveError::failed for a damaged archive, ExtractorError::toolFailed for anything
    // else the tool refuses, std::system_error when it cannot start.
    std::vector<ArchiveEntry> list(const std::filesystem::path& archive, const std::optional<std::string>& password) const;

    // Unpacks the members named by `names` (folders with everything in them; every member when
    // empty) into `folder`, under their paths. The tool's verdict is for the caller to judge
    // (see failureOf); throws only when the tool cannot start.
    ToolResult extract(const std::filesystem::path& archive, const std::vector<std::string>& names, const std::filesystem::path& folder,
                       const std::optional<std::string>& password) const;

    // The error a failed run of the tool stands for, as list describes. `passwordRight`: some
    // encrypted data came out whole, so the password cannot be what is wrong.
    static std::exception_ptr failureOf(const ToolResult& result, const std::optional<std::string>& password, bool passwordRight = false);

    static std::vector<std::string> listArguments(const std::filesystem::path& archive);
    static std::vector<std::string> extractArguments(const std::filesystem::path& archive, const std::vector<std::string>& names,
                                                     const std::filesystem::path& folder);

    // A 7z archive by its signature, whatever its name.
    static bool isSevenZipArchive(const std::filesystem::path& archive);

private:
    ToolResult run(const std::vector<std::string>& arguments, const std::optional<std::string>& password, bool keepOutput) const;

    std::filesystem::path executable_;
    std::chrono::milliseconds stallLimit_;
    const CancellationFlag* cancellation_;
};

}  // namespace corvale
