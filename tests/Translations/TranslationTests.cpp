// The catalogues as a translator leaves them, and the Italian one at work on the texts that
// the core and the engine hand over as keys.
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "Extraction/ExtractionReport.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "Platform/Core/DateFormatter.h"
#include "Platform/Core/Localized.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Core/Translations.h"
#include "tests/support/Catalogue.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvale {
namespace {

using test::CatalogueMessage;

QStringList placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found.push_back(match.next().captured());
    found.sort();
    return found;
}

QStringList catalogues() { return QString::fromUtf8(CORVALE_CATALOGUES).split(u';', Qt::SkipEmptyParts); }

// What a translator must keep: every placeholder (a lost %1 drops the file name), the closing
// sign (a title loses its period after translation, an ellipsis promises a window), and the
// program's typography (no typewriter quotes, apostrophes or three dots).
TEST(Catalogue, EveryTranslationIsFinishedAndKeepsPlaceholdersAndTypography)
{
    ASSERT_FALSE(catalogues().isEmpty());
    for (const QString& path : catalogues()) {
        const std::vector<CatalogueMessage> messages = test::catalogueMessages(path);
        EXPECT_GT(messages.size(), 0u) << path.toStdString();
        for (const CatalogueMessage& m : messages) {
            const std::string where = path.section(u'/', -1).toStdString() + " [" + m.context.toStdString() + "] " + m.source.toStdString();
            EXPECT_TRUE(m.type.isEmpty()) << where << ": " << m.type.toStdString();
            EXPECT_FALSE(m.translation.isEmpty()) << where;
            EXPECT_EQ(placeholders(m.translation), placeholders(m.source)) << where << " → " << m.translation.toStdString();
            EXPECT_EQ(m.translation.endsWith(u'.'), m.source.endsWith(u'.')) << where << " → " << m.translation.toStdString();
            EXPECT_EQ(m.translation.endsWith(u'…'), m.source.endsWith(u'…')) << where << " → " << m.translation.toStdString();
            EXPECT_FALSE(m.translation.contains(u'"') || m.translation.contains(u'\'') || m.translation.contains(QLatin1String("...")))
                << where << " → " << m.translation.toStdString();
            if (m.source.contains(u'“')) {
                EXPECT_TRUE(m.translation.contains(u'“') || m.translation.contains(u'«')) << where << " → " << m.translation.toStdString();
            }
        }
    }
}

class ItalianCatalogue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Translations::install(italian, QStringLiteral(CORVALE_TRANSLATIONS_DIR)), "it_IT"); }
    const QLocale italian{QLocale::Italian, QLocale::Italy};
};

// Each text of the core and the engine, in Italian: translated (its key was marked with the
// context it is looked up in), its arguments in place, nothing of the English left.
TEST_F(ItalianCatalogue, TranslatesEveryTextOfTheCoreAndTheEngine)
{
    const std::filesystem::path archive = "/home/io/Foto.zip";
    std::vector<LocalizableText> texts;
    for (const ArchiveProblem& problem : {ArchiveProblem::damaged(), ArchiveProblem::damaged(5000), ArchiveProblem::unrecognized(),
                                          ArchiveProblem::invalidZip(), ArchiveProblem::encrypted(), ArchiveProblem::unreadable(),
                                          ArchiveProblem::unsupportedEncryption()}) {
        texts.push_back(problem.titleText());
        texts.push_back(problem.messageText());
    }
    for (auto code : {ZipEntryError::Code::unsupported, ZipEntryError::Code::tooLarge})
        texts.push_back(ZipEntryError(code).localizableDescription());
    texts.push_back(LibArchiveError::cancelled().localizableDescription());
    texts.push_back(NotRegularFileError("/dev/null").localizableDescription());
    for (const ExtractorError& error : {ExtractorError::missingArchive("/home/io/Foto.zip"), ExtractorError::toolFailed(""),
                                        ExtractorError::partial(1), ExtractorError::partial(2)})
        texts.push_back(error.localizableDescription());
    texts.push_back(Extractor::progressText(archive));
    texts.push_back(couldNotExtractText(archive));
    const ExtractionReport unknown = extractionReport(archive, std::make_exception_ptr(std::runtime_error("")));
    texts.push_back(unknown.localizableMessage);
    const ExtractionReport noSuchItem = noSuchItemReport(archive, "docs");
    texts.push_back(noSuchItem.localizableMessage);
    texts.insert(texts.end(), noSuchItem.localizableInformative.begin(), noSuchItem.localizableInformative.end());

    for (const LocalizableText& text : texts) {
        ASSERT_FALSE(text.isVerbatim()) << text.english();
        const QString shown = localized(text, italian);
        EXPECT_FALSE(shown.isEmpty()) << text.english();
        EXPECT_NE(shown.toStdString(), text.english()) << "not translated: [" << text.context() << "] " << text.source();
        EXPECT_TRUE(placeholders(shown).isEmpty()) << shown.toStdString();
    }
}

TEST_F(ItalianCatalogue, PutsNamesCountsAndSizesIntoTheirPlacesInTheLocale)
{
    struct Row {
        LocalizableText text;
        QString expected;
    };
    const Row rows[] = {
        {ArchiveProblem::damaged(1'234'567).messageText(), QStringLiteral("Mancano almeno 1,2 MB di dati.")},
        {ExtractorError::partial(1234).localizableDescription(),
         QStringLiteral("1.234 file non sono stati estratti: sono protetti da password o usano un metodo di compressione non supportato.")},
        {Extractor::progressText("/tmp/Foto.zip"), QStringLiteral("Estrazione di “Foto.zip”…")},
        // One pass: a name that holds a placeholder stays as it is.
        {noSuchItemReport("/tmp/a%2.zip", "%1").localizableInformative.at(0), QStringLiteral("In “a%2.zip” non c’è nulla che si chiami “%1”.")},
        // A title loses its final period after translation too; a verbatim text is shown as it came.
        {ExtractorError::toolFailed("").localizableDescription().withoutFinalPeriod(),
         QStringLiteral("Impossibile estrarre l’archivio (potrebbe essere danneggiato o protetto da password)")},
        {LocalizableText::verbatim("Permission denied"), QStringLiteral("Permission denied")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(localized(row.text, italian).toStdString(), row.expected.toStdString()) << row.text.english();
}

TEST_F(ItalianCatalogue, SizesNumbersAndDatesFollowTheLocale)
{
    struct Row {
        std::int64_t bytes;
        const char* text;
    };
    for (const Row& row : {Row{1, "1 byte"}, Row{999, "999 byte"}, Row{1000, "1 KB"}, Row{1'250'000, "1,3 MB"}, Row{3'450'000'000, "3,45 GB"},
                           Row{-2'500'000, "-2,5 MB"}})
        EXPECT_EQ(sizeText(row.bytes, italian).toStdString(), row.text) << row.bytes;
    EXPECT_EQ(numberText(1234567, italian), "1.234.567");
    EXPECT_EQ(numberText(1234567, QLocale::c()), "1234567");
    EXPECT_EQ(measureText(4000, italian), "4000");

    DateFormatter dates(italian);
    const QDateTime now(QDate(2024, 6, 1), QTime(15, 4));
    dates.setReferenceNow(now);
    EXPECT_EQ(dates.text(now).toStdString(), "Oggi, 15:04");
    EXPECT_EQ(dates.text(now.addDays(-1)).toStdString(), "Ieri, 15:04");
    EXPECT_EQ(dates.text(QDateTime(QDate(2024, 1, 5), QTime(9, 30))).toStdString(), "5 gen 2024, 09:30");
}

// A language we have no catalogue for stays English throughout: neither ours nor Qt's own is
// installed, so that no window mixes two languages.
TEST(Translations, ALanguageWithoutACatalogueStaysEnglish)
{
    EXPECT_EQ(Translations::install(QLocale(QLocale::German, QLocale::Germany), QStringLiteral(CORVALE_TRANSLATIONS_DIR)), QString());
    EXPECT_EQ(localized(ArchiveProblem::damaged().titleText()), "Damaged archive");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(sizeText(std::int64_t(999), english).toStdString(), "999 bytes");
    EXPECT_EQ(sizeText(std::int64_t(1'250'000), english).toStdString(), "1.3 MB");
    EXPECT_EQ(numberText(1234567, english), "1,234,567");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(Translations::install(QLocale(QLocale::Italian), QStringLiteral(CORVALE_TRANSLATIONS_DIR) + QStringLiteral("/none")), QString());
}

}  // namespace
}  // namespace corvale
