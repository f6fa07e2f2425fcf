/*
 * Fixes the words and categories that failures turn into. Message text goes through
 * classifyMessage and missingBytes to an ArchiveProblem, exceptions go through problemOf to the
 * same type, and describeFailure adds the title, the message and the cancelled flag on top.
 * formatByteCount supplies the sizes quoted in those messages, so a change to its rounding also
 * shows in the problem texts. The tests are tables of input and exact expected output.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveProblem.h"
#include "ArchiveCore/ByteCountFormatter.h"
#include "ArchiveCore/FailureDescription.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace corvale;
using Kind = ArchiveProblem::Kind;

TEST(ClassifyMessage, KeywordListsInOrder)
{
    // Several rows match more than one keyword, so they fix the order of the checks. "Encrypted
    // file is unsupported" must stay encrypted, while "encrypted, but currently not supported"
    // means the encryption itself is the obstacle. "Unsupported compression method; invalid data"
    // is unrecognized before it is damaged. "badheader" shows that "bad" run together with the
    // next word does not count. A byte count is kept only when it is positive and fits: 2048 -
    // 1024 gives 1024, but 10 - 20 and a 20-digit number give none, and the kind stays damaged.
    const struct {
        const char* text;
        Kind kind;
        std::optional<std::int64_t> missing;
    } cases[] = {
        {"Incorrect PASSPHRASE", Kind::encrypted, {}},
        {"Encrypted file is unsupported", Kind::encrypted, {}},
        {"The file content is encrypted, but currently not supported", Kind::unsupportedEncryption, {}},
        {"The archive header is encrypted, but currently not supported", Kind::unsupportedEncryption, {}},
        {"RAR encryption support unavailable.", Kind::unsupportedEncryption, {}},
        {"Decryption is unsupported due to lack of crypto library", Kind::unsupportedEncryption, {}},
        {"Unrecognized archive format", Kind::unrecognized, {}},
        {"Unsupported compression method; invalid data", Kind::unrecognized, {}},
        {"The archive is damaged", Kind::damaged, {}},
        {"bad header", Kind::damaged, {}},
        {"badheader", Kind::unreadable, {}},
        {"CRC mismatch", Kind::damaged, {}},
        {"Truncated input file (needed 2048 bytes, only 1024 available)", Kind::damaged, 1024},
        {"Truncated input file (needed 10 bytes, only 20 available)", Kind::damaged, {}},
        {"Truncated (needed 99999999999999999999 bytes, only 1 available)", Kind::damaged, {}},
        {"Failed to open 'x': No such file or directory", Kind::unreadable, {}},
        {"", Kind::unreadable, {}},
    };
    for (const auto& c : cases) {
        const ArchiveProblem problem = classifyMessage(c.text);
        EXPECT_EQ(problem.kind(), c.kind) << c.text;
        EXPECT_EQ(problem.missing(), c.missing) << c.text;
    }
}

TEST(MissingBytes, NeedsTheWholePattern)
{
    EXPECT_EQ(missingBytes("needed 5 bytes, only 2 available"), 3);
    // The first "needed" is followed by a semicolon and fails to match, so the search has to go on
    // to the second one: 8 - 2 = 6.
    EXPECT_EQ(missingBytes("xx needed 5 bytes; needed 8 bytes, only 2 available"), 6);
    // Matching is case-sensitive here, unlike the keywords of classifyMessage, which accept
    // "PASSPHRASE".
    EXPECT_EQ(missingBytes("NEEDED 5 bytes, only 2 available"), std::nullopt);
    EXPECT_EQ(missingBytes("needed  bytes, only 2 available"), std::nullopt);
    // Without the closing "available" the number may itself be cut short, so nothing is reported.
    EXPECT_EQ(missingBytes("needed 5 bytes, only 2"), std::nullopt);
}

TEST(ArchiveProblem, TitlesAndMessages)
{
    // A missing count of 0 reads the same as no count, so the text never claims that "0 bytes" are
    // missing. 1234567 bytes appear as 1.2 MB.
    const struct {
        ArchiveProblem problem;
        const char* title;
        const char* message;
    } cases[] = {
        {ArchiveProblem::damaged(1234567), "Damaged archive", "At least 1.2 MB of data is missing."},
        {ArchiveProblem::damaged(0), "Damaged archive", "The archive is incomplete or contains corrupted data."},
        {ArchiveProblem::damaged(), "Damaged archive", "The archive is incomplete or contains corrupted data."},
        {ArchiveProblem::unrecognized(), "Unsupported format", "The file may not be a valid archive."},
        {ArchiveProblem::invalidZip(), "Invalid ZIP file", "The archive may be damaged."},
        {ArchiveProblem::encrypted(), "Password-protected archive", "Its contents can\u2019t be shown without the password."},
        {ArchiveProblem::unreadable(), "Can\u2019t read the archive", "Make sure the file is available and try again."},
        {ArchiveProblem::unsupportedEncryption(), "Unsupported encryption", "This archive\u2019s encryption is not supported, even with the right password."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.problem.title(), c.title);
        EXPECT_EQ(c.problem.message(), c.message);
    }
}

TEST(ProblemOf, ErrorsAndTheirDescriptions)
{
    // The generic parameter keeps the static type of the error, which make_exception_ptr needs to
    // store the object without slicing it.
    const auto problemFor = [](auto error) { return problemOf(std::make_exception_ptr(error)); };
    EXPECT_EQ(problemFor(ZipError(ZipError::Code::unreadable)), ArchiveProblem::unreadable());
    EXPECT_EQ(problemFor(ZipError(ZipError::Code::notAZip)), ArchiveProblem::invalidZip());
    EXPECT_EQ(problemFor(ZipError(ZipError::Code::truncated)), ArchiveProblem::damaged());
    EXPECT_EQ(problemFor(LibArchiveError::failed("x", ArchiveProblem::unrecognized())), ArchiveProblem::unrecognized());
    // Password, cancellation, single-member and system errors say nothing about the archive as a
    // whole, so problemOf yields no problem for them.
    EXPECT_EQ(problemFor(LibArchiveError::passwordRequired(true)), std::nullopt);
    EXPECT_EQ(problemFor(LibArchiveError::passwordRequired(false)), std::nullopt);
    EXPECT_EQ(problemFor(LibArchiveError::cancelled()), std::nullopt);
    EXPECT_EQ(problemFor(ZipEntryError(ZipEntryError::Code::damaged)), std::nullopt);
    EXPECT_EQ(problemFor(std::system_error(std::make_error_code(std::errc::io_error))), std::nullopt);

    EXPECT_STREQ(ZipError(ZipError::Code::truncated).what(), "Damaged archive");
    EXPECT_EQ(ZipError(ZipError::Code::truncated).problem().message(), "The archive is incomplete or contains corrupted data.");
    EXPECT_EQ(LibArchiveError::passwordRequired(true).errorDescription(), "Password-protected archive");
    // The raw text is empty here, so the description can only come from the problem's title.
    EXPECT_EQ(LibArchiveError::failed("", ArchiveProblem::damaged()).errorDescription(), "Damaged archive");
    EXPECT_EQ(LibArchiveError::cancelled().errorDescription(), std::nullopt);
    EXPECT_STREQ(ZipEntryError(ZipEntryError::Code::unsupported).what(),
                 "This file uses an unsupported compression method or is password-protected.");
    EXPECT_STREQ(ZipEntryError(ZipEntryError::Code::tooLarge).what(), "Too large to preview");
}

// Every front end lays out what describeFailure returns, so this is what the user reads for
// each kind of failure.
TEST(DescribeFailure, GivesEachFailureItsWords)
{
    struct Row {
        std::exception_ptr failure;
        FailureDescription expected;
    };
    // 2048 bytes is 2.048 decimal KB, hence "At least 2 KB" in the first row.
    const ArchiveProblem truncated = ArchiveProblem::damaged(2048);
    // The last field is true for the cancelled row alone. A system error keeps its path and reason
    // in the title. A thrown int and a null exception_ptr both give the default, empty description
    // and must not throw.
    const Row rows[] = {
        {std::make_exception_ptr(LibArchiveError::failed("x", truncated)), {truncated, "Damaged archive", "At least 2 KB of data is missing.", false}},
        {std::make_exception_ptr(ZipError(ZipError::Code::notAZip)),
         {ArchiveProblem::invalidZip(), "Invalid ZIP file", "The archive may be damaged.", false}},
        {std::make_exception_ptr(LibArchiveError::cancelled()), {std::nullopt, "The operation was cancelled.", "", true}},
        {std::make_exception_ptr(LibArchiveError::passwordRequired(true)), {std::nullopt, "Password-protected archive", "", false}},
        {std::make_exception_ptr(ZipEntryError(ZipEntryError::Code::tooLarge)), {std::nullopt, "Too large to preview", "", false}},
        {std::make_exception_ptr(std::system_error(EACCES, std::generic_category(), "/a/b")), {std::nullopt, "/a/b: Permission denied", "", false}},
        {std::make_exception_ptr(42), {}},
        {nullptr, {}},
    };
    for (const Row& row : rows) {
        const FailureDescription described = describeFailure(row.failure);
        EXPECT_EQ(described, row.expected) << row.expected.title;
        // problemOf and describeFailure have to agree on the problem for the same failure.
        EXPECT_EQ(problemOf(row.failure), row.expected.problem) << row.expected.title;
    }
}

TEST(FormatByteCount, DecimalUnits)
{
    // KB are whole numbers, MB take up to one decimal and GB up to two, with trailing zeros
    // dropped: 3400000000 is "3.4 GB". Halves round up, so 1499 gives 1 KB and 1500 gives 2 KB.
    // 999999 would round to 1000 KB and moves on to "1 MB" instead.
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},         {1, "1 byte"},          {999, "999 bytes"},     {1000, "1 KB"},
        {1499, "1 KB"},         {1500, "2 KB"},         {999499, "999 KB"},     {999999, "1 MB"},
        {1234567, "1.2 MB"},    {2000000, "2 MB"},      {3450000000, "3.45 GB"}, {3400000000, "3.4 GB"},
        {INT64_MAX, "9.22 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatByteCount(c.count), c.text) << c.count;
}
