// The application as an Italian user starts it (LANGUAGE=it, LANG=it_IT.UTF-8): the catalogue
// that the user's language picks, the information window, the destination panel and a
// failure alert in Italian, and their pictures for a person to look at for text that does not
// fit.
#include "tests/Corvale/AppFixture.h"

#include "Corvale/DestinationPanel.h"
#include "Platform/Core/HandOffURL.h"
#include "Platform/Core/Translations.h"
#include "tests/support/Catalogue.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>


namespace corvale::test {

QString AppFixture::handOff(const std::filesystem::path& archive, const QStringList& items)
{
    return *HandOffURL::build(QString::fromStdString(archive.string()), items);
}

namespace {

// Set before main() makes the application object, so that Qt reads the locale from it.
const bool italianSession = enterItalianSession();

class ItalianWindowsTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The language comes from the environment, as in a user's session: nothing here names it.
        ASSERT_TRUE(italianSession);
        static const QString installed = Translations::install(QLocale(), QStringLiteral(CORVALE_TRANSLATIONS_DIR));
        ASSERT_EQ(installed, "it_IT") << "LANGUAGE=it and LANG=it_IT.UTF-8 pick the Italian catalogue";
        AppFixture::SetUp();
    }

    void save(QWidget& window, const QString& name) { saveScreenshot(window, QStringLiteral(CORVALE_SCREENSHOT_FOLDER), name); }

    static void expectItalian(QWidget& window, const QStringList& expected)
    {
        expectShownTranslated(window, expected, QStringLiteral(CORVALE_CATALOGUE));
    }
};

TEST_F(ItalianWindowsTest, TheInformationWindow)
{
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate->window() && delegate->window()->isVisible(); }));
    QWidget& window = *delegate->window();
    expectItalian(window, {"Formati supportati",
                           "Sfoglia gli archivi direttamente nell’anteprima: apri un archivio con Corvale Preview dal gestore di file, "
                           "apri le cartelle con un doppio clic ed estrai tutto o solo gli elementi selezionati.",
                           "Corvale di Ferrowind"});
    save(window, QStringLiteral("info-window"));
}

TEST_F(ItalianWindowsTest, TheDestinationPanelAndAFailureAlert)
{
    const auto archive = scratch / "sparito.zip";
    std::filesystem::create_directories(scratch / "out");
    delegate->openURLs({handOff(archive, {"x"})});
    auto* panel = waitForWindow<DestinationPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Estrai “sparito.zip”");
    EXPECT_EQ(panel->messageLabel()->text(), "Scegli dove estrarre gli elementi selezionati.");
    save(*panel, QStringLiteral("destination-panel"));
    auto* name = panel->fileDialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString((scratch / "out").string()));
    QTest::keyClick(name, Qt::Key_Return);

    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QString::fromStdString("L’archivio non esiste più in " + archive.string()));
    EXPECT_EQ(alert->informativeText(), "Impossibile estrarre “sparito.zip”.");
    expectItalian(*alert, {});
    save(*alert, QStringLiteral("failure-alert"));
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
}

TEST_F(ItalianWindowsTest, AnAlertForWhatIsNoRegularFile)
{
    const auto notAFile = scratch / "una cartella.zip";
    std::filesystem::create_directories(notAFile);
    delegate->openURLs({handOff(notAFile)});
    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert);
    // A description that becomes a title loses its final period in Italian too.
    EXPECT_EQ(alert->text(), QString::fromStdString("“" + notAFile.string() + "” non è un file regolare"));
    EXPECT_EQ(alert->informativeText(), "Impossibile estrarre “una cartella.zip”.");
    save(*alert, QStringLiteral("failure-alert-not-a-file"));
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
}

}  // namespace
}  // namespace corvale::test
