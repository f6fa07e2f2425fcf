/*
 * Checks how a failed extraction is put into words for the user. Errors are built in place,
 * wrapped as exception pointers by thrown and handed to problemForError or extractionReport, and
 * the results are compared with exact texts. The archive path is only an argument here; no test
 * creates a file at it. The tests share nothing but two constants, so they can run in any order.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "Extraction/ExtractionReport.h"
#include "Extraction/ExtractorError.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace corvale;

namespace {

// Taking the error by value lets the template deduce its concrete type, so the exception pointer
// holds a complete ZipError or std::system_error and a later catch by type still works.
template <typename Error>
std::exception_ptr thrown(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

// The expected closing line quotes only the last component. The full path shows up just where the
// error itself carries it.
const std::filesystem::path archive = "/home/me/Photos.zip";
// Ends every informativeText expected in the table. Where there is more to say, that comes first,
// followed by a line break.
const std::string line = "Could not extract \u201CPhotos.zip\u201D.";

}  // namespace

TEST(ExtractReport, EngineErrorsDescribeThemselves)
{
    EXPECT_STREQ(ExtractorError::missingArchive("/tmp/a.zip").what(), "The archive no longer exists at /tmp/a.zip.");
    EXPECT_STREQ(ExtractorError::toolFailed("").what(), "The archive could not be extracted (it may be damaged or password-protected).");
    EXPECT_STREQ(ExtractorError::toolFailed("bsdtar: Truncated input file (needed 512 bytes, only 0 available)").what(), "Damaged archive");
    // Both counts are pinned because noun, verbs and pronoun all change: 1 gives "file was ... it
    // is", 3 gives "files were ... they are".
    EXPECT_STREQ(ExtractorError::partial(1).what(), "1 file was not extracted: it is password-protected or uses an unsupported compression method.");
    EXPECT_STREQ(ExtractorError::partial(3).what(), "3 files were not extracted: they are password-protected or use an unsupported compression method.");
}

TEST(ExtractReport, ProblemsComeOnlyFromReadFailures)
{
    EXPECT_EQ(problemForError(thrown(LibArchiveError::failed("x", ArchiveProblem::unrecognized()))), ArchiveProblem::unrecognized());
    EXPECT_EQ(problemForError(thrown(ZipError(ZipError::Code::unreadable))), ArchiveProblem::unreadable());
    EXPECT_EQ(problemForError(thrown(ZipError(ZipError::Code::notAZip))), ArchiveProblem::invalidZip());
    EXPECT_EQ(problemForError(thrown(ZipError(ZipError::Code::truncated))), ArchiveProblem::damaged());
    // From here on the result must be empty. The tool text "damaged" shows that wording alone does
    // not make a problem.
    EXPECT_EQ(problemForError(thrown(LibArchiveError::passwordRequired(true))), std::nullopt);
    EXPECT_EQ(problemForError(thrown(ZipEntryError(ZipEntryError::Code::damaged))), std::nullopt);
    EXPECT_EQ(problemForError(thrown(ExtractorError::toolFailed("damaged"))), std::nullopt);
    EXPECT_EQ(problemForError(thrown(std::system_error(EACCES, std::generic_category()))), std::nullopt);
}

TEST(ExtractReport, GivesTheAlertOfEachCase)
{
    const std::string truncated = "bsdtar: Truncated input file (needed 1024 bytes, only 0 available)";
    struct Row {
        std::exception_ptr error;
        ExtractionReport expected;
    };
    // A log line is expected only where the tool printed something, because its raw text is not
    // shown in the alert. The expected titles lack the final period that what() has. The two errno
    // rows rely on the C library's English messages.
    const Row rows[] = {
        {thrown(ExtractorError::toolFailed(truncated)),
         {"Damaged archive", "At least 1 KB of data is missing.\n" + line, "Corvale: extraction tool failed: " + truncated}},
        {thrown(ExtractorError::toolFailed("bsdtar: archive is truncated")),
         {"Damaged archive", "The archive is incomplete or contains corrupted data.\n" + line, "Corvale: extraction tool failed: bsdtar: archive is truncated"}},
        {thrown(ExtractorError::toolFailed("")), {"The archive could not be extracted (it may be damaged or password-protected)", line, std::nullopt}},
        {thrown(ExtractorError::partial(3)),
         {"3 files were not extracted: they are password-protected or use an unsupported compression method", line, std::nullopt}},
        {thrown(ExtractorError::partial(1)),
         {"1 file was not extracted: it is password-protected or uses an unsupported compression method", line, std::nullopt}},
        {thrown(ExtractorError::missingArchive("/home/me/Photos.zip")), {"The archive no longer exists at /home/me/Photos.zip", line, std::nullopt}},
        {thrown(ZipError(ZipError::Code::notAZip)), {"Invalid ZIP file", "The archive may be damaged.\n" + line, std::nullopt}},
        {thrown(LibArchiveError::failed("The file content is encrypted, but currently not supported", ArchiveProblem::encrypted())),
         {"Password-protected archive", "Its contents can\u2019t be shown without the password.\n" + line, std::nullopt}},
        {thrown(ZipEntryError(ZipEntryError::Code::damaged)), {"Damaged archive", line, std::nullopt}},
        {thrown(std::system_error(EACCES, std::generic_category())), {"Permission denied", line, std::nullopt}},
        {thrown(std::system_error(ENOSPC, std::generic_category(), "/dest/a.bin")), {"/dest/a.bin: No space left on device", line, std::nullopt}},
    };
    for (const Row& row : rows) {
        const ExtractionReport report = extractionReport(archive, row.error);
        EXPECT_EQ(report.messageText, row.expected.messageText);
        // The title is streamed because all rows share these assertions; without it a failure
        // would not tell which row it came from.
        EXPECT_EQ(report.informativeText, row.expected.informativeText) << row.expected.messageText;
        EXPECT_EQ(report.logLine, row.expected.logLine) << row.expected.messageText;
    }
}

TEST(ExtractReport, RemovesOnlyOneFinalPeriod)
{
    // A plain runtime_error offers nothing but its what() text, which becomes the title. Of its
    // three periods one is taken off and two stay.
    const ExtractionReport report = extractionReport(archive, thrown(std::runtime_error("Wait...")));
    EXPECT_EQ(report.messageText, "Wait..");
}
