#include "ArchiveCore/ArchiveErrors.h"
#include "CorvalePreview/BalancedLines.h"
#include "CorvalePreview/ErrorDisplay.h"
#include "CorvalePreview/FormatName.h"
#include "Platform/Gui/Fonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <system_error>

namespace corvale {
namespace {

// The badge is the suffix in capitals. Two parts are kept only when the inner one is tar, so
// notes.txt.gz gives GZ. A name without an extension falls back to ZIP, and so does .hidden, whose
// leading dot does not start an extension.
TEST(FormatNameTest, TwoPartSuffixesExtensionOrZip)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"backup.tar.gz", "TAR.GZ"}, {"Backup.TAR.BZ2", "TAR.BZ2"}, {"a.tar.xz", "TAR.XZ"},   {"a.tar.Z", "TAR.Z"},
        {"a.tar.lzma", "TAR.LZMA"},  {"backup.tgz", "TGZ"},         {"report.ZIP", "ZIP"},    {"x.7z", "7Z"},
        {"x.rar", "RAR"},            {"report", "ZIP"},             {".hidden", "ZIP"},       {"notes.txt.gz", "GZ"},
    };
    for (const auto& [name, badge] : cases)
        EXPECT_EQ(formatName(std::filesystem::path("/tmp") / name), QString::fromLatin1(badge)) << name;
}

class BalancedLinesTest : public ::testing::Test {
protected:
    QFont font = Fonts::sized(15, QFont::DemiBold);
    // Must stay below font, because members are initialised in the order of declaration and this
    // one is built from it.
    QFontMetricsF metrics{font};
    qreal width(const QString& text) const { return metrics.horizontalAdvance(text); }
};

TEST_F(BalancedLinesTest, TextThatFitsStaysOnOneLine)
{
    const QString text = QStringLiteral("Damaged archive");
    EXPECT_EQ(balancedLines(text, font, width(text)), text) << "exactly the limit still fits";
}

TEST_F(BalancedLinesTest, SplitsAtTheFirstSpacePastHalfTheWidth)
{
    const QString text = QStringLiteral("one two three four five six seven eight");
    // At 0.7 of the full width the text cannot stay on one line, but a first line slightly longer
    // than half still fits.
    const QString result = balancedLines(text, font, width(text) * 0.7);
    const auto lines = result.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0] + u' ' + lines[1], text) << "the space itself is dropped";
    // This check and the last one enclose the split: the first line reaches half the width, and
    // without its final word it would not.
    EXPECT_GE(width(lines[0]), width(text) / 2);
    // No earlier space already reaches half the width.
    const QString shorter = lines[0].left(lines[0].lastIndexOf(u' '));
    EXPECT_LT(width(shorter), width(text) / 2);
}

TEST_F(BalancedLinesTest, LeavesTextWholeWhenAHalfIsStillTooWide)
{
    // The first space comes far too early, and splitting at the second leaves a first line of
    // nearly the full width, well over the 0.6 allowed. Neither helps, so no break is made.
    const QString text = QStringLiteral("a averyveryveryverylongwordthatcannotbesplitnicely b");
    EXPECT_EQ(balancedLines(text, font, width(text) * 0.6), text);
    const QString noSpace = QStringLiteral("Unbreakable_identifier_without_spaces");
    EXPECT_EQ(balancedLines(noSpace, font, 20), noSpace);
}

TEST(ErrorDisplayTest, TitlesMessagesAndIconsPerError)
{
    struct Case {
        std::exception_ptr error;
        QString title;
        QString message;
        QString icon;
    };
    // Storing exception_ptr lets one table mix unrelated exception types. Known archive errors get
    // fixed wording in place of the library's own text; the last two rows show other exceptions,
    // whose what() becomes the title with an empty message.
    const std::vector<Case> cases{
        {std::make_exception_ptr(ZipError(ZipError::Code::unreadable)), "Can\u2019t read the archive",
         "Make sure the file is available and try again.", "unreadable"},
        {std::make_exception_ptr(ZipError(ZipError::Code::notAZip)), "Invalid ZIP file", "The archive may be damaged.", "invalidzip"},
        {std::make_exception_ptr(ZipError(ZipError::Code::truncated)), "Damaged archive",
         "The archive is incomplete or contains corrupted data.", "damaged"},
        {std::make_exception_ptr(LibArchiveError::failed("Truncated input file (needed 4096 bytes, only 0 available)",
                                                         ArchiveProblem::damaged(4096))),
         "Damaged archive", QString::fromStdString(missingDataMessage(4096)), "damaged"},
        {std::make_exception_ptr(LibArchiveError::failed("Unrecognized archive format", ArchiveProblem::unrecognized())),
         "Unsupported format", "The file may not be a valid archive.", "unsupported"},
        {std::make_exception_ptr(LibArchiveError::failed("passphrase required", ArchiveProblem::encrypted())),
         "Password-protected archive", "Its contents can\u2019t be shown without the password.", "encrypted"},
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error), "Input/output error.")),
         QString::fromStdString(std::system_error(std::make_error_code(std::errc::io_error), "Input/output error.").what()),
         "", "unreadable"},
        {std::make_exception_ptr(std::runtime_error("Something went wrong.")), "Something went wrong", "", "unreadable"},
    };
    for (const Case& c : cases) {
        const ErrorDisplay display = ErrorDisplay::forError(c.error);
        // The standard library decides how what() of a system_error is put together, so that row
        // takes its title from an identical exception. A closing full stop is removed here to
        // match the title forError returns.
        QString expectedTitle = c.title;
        if (expectedTitle.endsWith(u'.'))
            expectedTitle.chop(1);
        EXPECT_EQ(display.title, expectedTitle);
        EXPECT_EQ(display.message, c.message) << c.title.toStdString();
        EXPECT_EQ(display.iconName, c.icon) << c.title.toStdString();
    }
}

// Only 7z's encryption, which the application decrypts through 7zz, is worth a password.
TEST(ErrorDisplayTest, UndecryptableEncryptionIsAPasswordOnlyForSevenZip)
{
    const auto error = std::make_exception_ptr(
        LibArchiveError::failed("The archive header is encrypted, but currently not supported", ArchiveProblem::unsupportedEncryption()));
    const struct {
        const char* archive;
        const char* title;
    } rows[] = {
        {"/a/x.7z", "Password-protected archive"},
        {"/a/X.7Z", "Password-protected archive"},
        {"/a/x.rar", "Unsupported encryption"},
        {"", "Unsupported encryption"},
    };
    for (const auto& row : rows) {
        const ErrorDisplay display = ErrorDisplay::forError(error, row.archive);
        EXPECT_EQ(display.title, row.title) << row.archive;
        EXPECT_EQ(display.iconName, "encrypted") << row.archive;
        EXPECT_EQ(display.message.startsWith("Its contents"), std::string(row.title) == "Password-protected archive") << row.archive;
    }
    const ErrorDisplay damaged = ErrorDisplay::forError(std::make_exception_ptr(ZipError(ZipError::Code::truncated)), "/a/x.7z");
    EXPECT_EQ(damaged.title, "Damaged archive");
}

}  // namespace
}  // namespace corvale
