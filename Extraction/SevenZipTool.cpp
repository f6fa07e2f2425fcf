#include "Extraction/SevenZipTool.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FileHandle.h"
#include "Extraction/ExtractorError.h"
#include "Extraction/SevenZipListing.h"
#include "Extraction/TextCleanup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <unistd.h>

namespace corvale {

namespace {

// Switches both commands share. -spd: names are literal, so "*.txt" selects the file of that
// name and nothing else; -ssc: case counts, as in our own matching; -bd: no progress lines.
// Local times would shift every date by the time zone of the machine: the tool reads UTC.
constexpr std::array commonSwitches{"-spd", "-ssc", "-bd"};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.find(word) != std::string::npos; });
}

}  // namespace

SevenZipTool::SevenZipTool(std::filesystem::path executable, std::chrono::milliseconds stallLimit, const CancellationFlag* cancellation)
    : executable_(std::move(executable)), stallLimit_(stallLimit), cancellation_(cancellation)
{
}

bool SevenZipTool::isAvailable() const { return !executable_.empty() && ::access(executable_.c_str(), X_OK) == 0; }

bool SevenZipTool::isSevenZipArchive(const std::filesystem::path& archive)
{
    // Opened as the readers open archives: a FIFO is never waited on.
    std::optional<FileHandle> file = FileHandle::open(archive);
    char signature[6] = {};
    return file && file->read(signature, sizeof signature) == sizeof signature && std::string_view(signature, 6) == std::string_view("7z\xBC\xAF\x27\x1C", 6);
}

std::vector<std::string> SevenZipTool::listArguments(const std::filesystem::path& archive)
{
    std::vector<std::string> arguments{"l", "-slt"};
    arguments.insert(arguments.end(), commonSwitches.begin(), commonSwitches.end());
    // "--" ends the switches: an archive or a name that starts with "-" or "@" is a name.
    arguments.insert(arguments.end(), {"--", archive.string()});
    return arguments;
}

std::vector<std::string> SevenZipTool::extractArguments(const std::filesystem::path& archive, const std::vector<std::string>& names,
                                                        const std::filesystem::path& folder)
{
    // -y and -aoa: nothing to ask; a path the archive holds twice keeps its last copy, as
    // in our own writer.
    std::vector<std::string> arguments{"x", "-y", "-aoa"};
    arguments.insert(arguments.end(), commonSwitches.begin(), commonSwitches.end());
    arguments.push_back("-o" + folder.string());
    arguments.insert(arguments.end(), {"--", archive.string()});
    arguments.insert(arguments.end(), names.begin(), names.end());
    return arguments;
}

ToolResult SevenZipTool::run(const std::vector<std::string>& arguments, const std::optional<std::string>& password, bool keepOutput) const
{
    ToolInput input;
    // The tool reads one line when it needs a password and stdin is no terminal; without
    // one it meets the end of its input and gives up.
    if (password)
        input.standardInput = *password + "\n";
    input.environment = {"TZ=UTC0"};
    input.keepStandardOutput = keepOutput;
    input.cancellation = cancellation_;
    return runTool(executable_, arguments, input, stallLimit_);
}

std::exception_ptr SevenZipTool::failureOf(const ToolResult& result, const std::optional<std::string>& password, bool passwordRight)
{
    // The words are the classifier's, so the text and its problem agree.
    if (result.stalled)
        return std::make_exception_ptr(LibArchiveError::failed("Invalid archive data: the extraction made no progress", ArchiveProblem::damaged()));
    const std::string message = trimmedWhitespace(result.standardError);
    const std::string lower = lowered(message);
    // Data that fails to decrypt says "Wrong password?", whether the password or the data
    // is at fault: once other encrypted data came out whole it is the data. Without a
    // password the tool asks for one, meets the end of its input and stops.
    if (!passwordRight && containsAny(lower, {"wrong password", "break signaled", "enter password"}))
        return std::make_exception_ptr(LibArchiveError::passwordRequired(password.has_value()));
    if (containsAny(lower, {"data error", "crc failed", "headers error", "unexpected end", "cannot open the file as", "is not archive",
                            "unconfirmed start", "there are data after the end"}))
        return std::make_exception_ptr(LibArchiveError::failed(message, ArchiveProblem::damaged()));
    return std::make_exception_ptr(ExtractorError::toolFailed(message));
}

std::vector<ArchiveEntry> SevenZipTool::list(const std::filesystem::path& archive, const std::optional<std::string>& password) const
{
    // A password with a line break cannot go as one line; no archive takes it then.
    if (password && password->find('\n') != std::string::npos)
        throw LibArchiveError::passwordRequired(true);
    const ToolResult result = run(listArguments(archive), password, true);
    if (result.cancelled)
        throw LibArchiveError::cancelled();
    if (result.status != 0 || result.stalled)
        std::rethrow_exception(failureOf(result, password));
    return parseSevenZipListing(result.standardOutput);
}

ToolResult SevenZipTool::extract(const std::filesystem::path& archive, const std::vector<std::string>& names, const std::filesystem::path& folder,
                                 const std::optional<std::string>& password) const
{
    return run(extractArguments(archive, names, folder), password, false);
}

}  // namespace corvale
