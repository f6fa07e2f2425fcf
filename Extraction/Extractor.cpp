#include "Extraction/Extractor.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "Extraction/EngineChoice.h"
#include "Extraction/ExtractorError.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/SevenZipExtraction.h"
#include "Extraction/UniqueDestination.h"
#include "Extraction/ZipWriter.h"

#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace corvale {

namespace {

// Anything but a regular file (a FIFO, a device, a folder) would have the readers wait for
// ever or read what is not an archive; it is refused before anything is made.
void requireArchive(const std::filesystem::path& archive)
{
    struct stat info;
    if (::stat(archive.c_str(), &info) != 0)
        throw ExtractorError::missingArchive(archive.string());
    if (!S_ISREG(info.st_mode))
        throw NotRegularFileError(archive.string());
    // An empty file is no archive of any format: the same outcome as in the preview, whatever
    // its name, and nothing is made for it.
    refuseEmptyArchive(archive);
}

// libarchive lists 7z encryption but cannot decrypt it (nor read a listing it encrypts).
bool isUndecryptableSevenZip(const LibArchiveError& error, const std::filesystem::path& archive)
{
    return error.code() == LibArchiveError::Code::failed && error.problem().kind() == ArchiveProblem::Kind::unsupportedEncryption &&
           SevenZipTool::isSevenZipArchive(archive);
}

// An empty folder in place of what is there, under the same name.
void emptyFolder(const std::filesystem::path& folder)
{
    removeTree(folder);
    if (::mkdir(folder.c_str(), 0777) != 0)
        throwFileError(folder);
}

// What a call writes: one new folder that holds the whole archive, or new top-level items.
enum class Written { wholeArchive, selectedItems };

// Which failures take what a call wrote with them. A whole archive goes whatever ends it
// early (a damaged archive, a full disk, a cancellation): half an archive is no result to
// leave behind. The items libarchive or 7zz wrote go when reading the archive failed or was
// stopped (LibArchiveError: damage, a missing or wrong password, a cancellation) or 7zz
// failed (ExtractorError): that is the archive's side, and after a password prompt the run
// writes the items again, which must come back under the names they would have had, not as
// "docs 2" beside a first attempt. A failure of the file layer (std::system_error: a full
// disk, a folder it may not write to) says nothing against the items already written whole,
// and nothing is tried again: they stay. The ZIP writer keeps its own finer rule, in item
// order: the file that failed leaves nothing, what came before it stays.
bool failureDiscardsWritten(const std::exception_ptr& failure, Written written)
{
    if (written == Written::wholeArchive)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const LibArchiveError&) {
        return true;
    } catch (const ExtractorError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Runs `work`, and on its failure calls `discard` when failureDiscardsWritten says so, before
// passing the failure on.
template <typename Work>
void discardingOnFailure(Written written, const Work& work, const std::function<void()>& discard)
{
    try {
        work();
    } catch (...) {
        if (failureDiscardsWritten(std::current_exception(), written))
            discard();
        throw;
    }
}

// The progress display from the start of the work to every way out of it, so that a report
// is never hidden behind it.
class ProgressScope {
public:
    ProgressScope(ExtractionInteraction& interaction, const std::filesystem::path& archive, const CancellationFlag* cancellation)
        : interaction_(interaction)
    {
        progress_.cancellation = cancellation;
        interaction_.showProgress(Extractor::progressText(archive), progress_);
    }
    ~ProgressScope() { interaction_.closeProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    ExtractionProgress& progress() { return progress_; }

private:
    ExtractionInteraction& interaction_;
    ExtractionProgress progress_;
};

}  // namespace

Extractor::Extractor(ExtractionInteraction& interaction, ExtractorSettings settings) : interaction_(interaction), settings_(std::move(settings)) {}

LocalizableText Extractor::progressText(const std::filesystem::path& archive)
{
    return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "Extracting \u201C%1\u201D\u2026"), {TextArgument::of(archive.filename().string())}};
}

std::optional<std::filesystem::path> Extractor::chooseDestination(const std::filesystem::path& archive, bool itemsSelected)
{
    return interaction_.chooseDestination(archive, itemsSelected);
}

void Extractor::extractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder, const std::optional<std::string>& password)
{
    requireArchive(archive);
    const ArchiveFormat format = ArchiveFormat::of(archive);
    if (format.isRawStream()) {
        extractItems({format.memberName}, archive, folder, std::nullopt);
        return;
    }
    ProgressScope scope(interaction_, archive, settings_.cancellation.get());
    const std::filesystem::path target = createFreshFolder(format.memberName, folder);
    std::int64_t skipped = 0;
    discardingOnFailure(
        Written::wholeArchive, [&] { interaction_.runBlocking([&] { skipped = writeWhole(format, archive, target, password, scope.progress()); }); },
        [&] { removeTree(target); });
    if (skipped > 0)
        throw ExtractorError::partial(skipped);
}

std::int64_t Extractor::writeWhole(const ArchiveFormat& format, const std::filesystem::path& archive, const std::filesystem::path& target,
                                   const std::optional<std::string>& password, ExtractionProgress& progress)
{
    if (chooseEngine(format, password.has_value()) == Engine::zipWriter)
        return ZipWriter(archive, settings_.zipWriterThreads, &progress).writeArchive(target);
    const DestinationFunction unused = [](const std::string&, bool) { return std::filesystem::path(); };
    return writeWithLibArchive({}, archive, target, target.parent_path(), password, unused, progress, [&] { emptyFolder(target); });
}

std::int64_t Extractor::writeWithLibArchive(const std::vector<std::string>& items, const std::filesystem::path& archive,
                                            const std::filesystem::path& folder, const std::filesystem::path& stagingParent,
                                            const std::optional<std::string>& password, const DestinationFunction& destination,
                                            ExtractionProgress& progress, const std::function<void()>& discardWritten)
{
    try {
        return extractWithLibArchive(items, archive, folder, password, destination, &progress);
    } catch (const LibArchiveError& error) {
        const SevenZipTool tool(settings_.sevenZipTool, settings_.toolStallLimit, settings_.cancellation.get());
        if (!isUndecryptableSevenZip(error, archive) || !tool.isAvailable())
            throw;
        // The tool's result is the only one: what the writer made before it met the
        // encryption goes, and an item gets the name it would have had.
        discardWritten();
        if (!password)
            throw LibArchiveError::passwordRequired(false);
        return extractWithSevenZip(tool, items, archive, folder, stagingParent, password, destination, &progress);
    }
}

void Extractor::extractItems(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                             const std::optional<std::string>& password)
{
    requireArchive(archive);
    ProgressScope scope(interaction_, archive, settings_.cancellation.get());
    const std::int64_t skipped = writeItems(items, archive, folder, password, scope.progress());
    if (skipped > 0)
        throw ExtractorError::partial(skipped);
}

std::int64_t Extractor::writeItems(const std::vector<std::string>& items, const std::filesystem::path& archive, const std::filesystem::path& folder,
                                   const std::optional<std::string>& password, ExtractionProgress& progress)
{
    std::int64_t skipped = 0;
    if (chooseEngine(ArchiveFormat::of(archive), password.has_value()) == Engine::zipWriter) {
        interaction_.runBlocking([&] { skipped = ZipWriter(archive, settings_.zipWriterThreads, &progress).writeItems(items, folder); });
        return skipped;
    }
    // Only the writer's thread touches the list, and only until it returns.
    std::vector<std::filesystem::path> roots;
    const DestinationFunction destination = [&](const std::string& name, bool isDirectory) {
        std::filesystem::path root = isDirectory ? createFreshFolder(name, folder) : uniqueDestination(name, folder, false);
        roots.push_back(root);
        return root;
    };
    const auto discardRoots = [&] {
        for (const std::filesystem::path& root : roots)
            removeTree(root);
        roots.clear();
    };
    discardingOnFailure(
        Written::selectedItems,
        [&] { interaction_.runBlocking([&] { skipped = writeWithLibArchive(items, archive, folder, folder, password, destination, progress, discardRoots); }); },
        discardRoots);
    return skipped;
}

}  // namespace corvale
