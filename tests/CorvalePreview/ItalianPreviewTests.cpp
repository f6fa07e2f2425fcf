// The preview as an Italian user sees it (LANGUAGE=it, LANG=it_IT.UTF-8): browsing, the
// picture pane and the error view, with pictures for a person to look at for text that does
// not fit.
#include "tests/CorvalePreview/PreviewFixture.h"

#include "Platform/Core/Translations.h"
#include "tests/support/Catalogue.h"

#include <QRegularExpression>

namespace corvale {
namespace {

// Set before main() makes the application object, so that Qt reads the locale from it.
const bool italianSession = test::enterItalianSession();

// Runs the ordinary preview fixture with the Italian catalogue installed, and adds short forms for
// saving pictures and for comparing the texts on screen.
class ItalianPreviewTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(italianSession);
        // Static, so the catalogue is installed once per program and later tests check the
        // remembered result. It comes before any controller is made, so that texts set during
        // construction are translated too.
        static const QString installed = Translations::install(QLocale(), QStringLiteral(CORVALE_TRANSLATIONS_DIR));
        ASSERT_EQ(installed, "it_IT") << "LANGUAGE=it and LANG=it_IT.UTF-8 pick the Italian catalogue";
        PreviewFixture::SetUp();
    }

    void save(QWidget& widget, const QString& name) { test::saveScreenshot(widget, QStringLiteral(CORVALE_SCREENSHOT_FOLDER), name); }

    QStringList shown() { return test::shownTexts(*controller); }

    void expectShown(const QStringList& expected) { test::expectShownTranslated(*controller, expected, QStringLiteral(CORVALE_CATALOGUE)); }
};

TEST_F(ItalianPreviewTest, BrowsingAndThePicturePane)
{
    test::ZipBuilder zip;
    zip.addDirectory("Foto/");
    zip.add("Foto/Spiaggia.png", test::pngBytes({640, 400}, QColor(70, 140, 200)), 8);
    // The large member fixes the total: 1,250,000 bytes and the 5,400 of LEGGIMI.txt make about
    // 1,26 MB, shown as 1,3 MB. Its folder has no entry of its own but still counts, which gives
    // two folders.
    zip.add("Documenti/Relazione trimestrale del terzo trimestre.pdf", std::string(1'250'000, 'p'), 8);
    zip.add("copertina.png", test::pngBytes({1200, 800}, QColor(210, 120, 60)));
    zip.add("LEGGIMI.txt", std::string(5400, 'r'), 8);
    makeController();
    controller->show();
    open(writeZip("Vacanze al mare.zip", zip));
    ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
    expectShown({"Nome", "Data di modifica", "Dimensione", "Tipo", "Decomprimi in…"});
    // The compressed size is left open in the pattern, as it depends on the compressor.
    const QStringList summary = shown().filter(QRegularExpression(QStringLiteral("^4 file, 2 cartelle · 1,3 MB, .* compressi")));
    EXPECT_EQ(summary.size(), 1) << shown().join(" | ").toStdString();
    save(*controller, QStringLiteral("preview-browsing"));

    controller->togglePreview();
    selectRows({rowOf("copertina.png")});
    // The picture appears some time after the selection, so the pane is waited for before its
    // label is read.
    ASSERT_TRUE(test::waitUntil([&] { return controller->view().previewPane()->display() == ImagePreviewPane::Display::picture; }));
    const QString info = controller->view().previewPane()->infoLabelText();
    EXPECT_TRUE(info.startsWith("1200 × 800 px · ")) << info.toStdString();
    expectShown({"Nascondi anteprima", "Estrai selezionati…"});
    save(*controller, QStringLiteral("preview-pane-picture"));

    // LEGGIMI.txt alone is 5,400 bytes, so a total of 7 KB shows that the folder's contents are
    // counted as well.
    selectRows({rowOf("Foto"), rowOf("LEGGIMI.txt")});
    EXPECT_TRUE(shown().contains("2 selezionati, 7 KB")) << shown().join(" | ").toStdString();
    save(*controller, QStringLiteral("preview-pane-selection"));
    controller->togglePreview();
}

TEST_F(ItalianPreviewTest, TheErrorViewAndTheReadPrompt)
{
    makeController();
    controller->show();
    // 4096 equal bytes hold no ZIP structure at all, so the extension picks the ZIP reader and the
    // reader refuses the file.
    test::writeFile(scratch / "foto.zip", std::string(4096, 'x'));
    open(scratch / "foto.zip");
    ASSERT_EQ(controller->display(), PreviewViewController::Display::failed);
    expectShown({"File ZIP non valido", "L’archivio potrebbe essere danneggiato."});
    save(*controller, QStringLiteral("preview-error"));

    // With the hint marked as not seen, the next request stops at the welcome view, although the
    // same file led to the error view just before.
    setDefault(UserDefaults::welcomeArrowKeysSeenKey, false);
    request(scratch / "foto.zip");
    ASSERT_EQ(controller->display(), PreviewViewController::Display::welcome);
    expectShown({"Qui si usa il mouse", "Non mostrare più"});
    save(*controller, QStringLiteral("preview-welcome"));
}

}  // namespace
}  // namespace corvale
