/*
 * Checks how release notes become a styled text document, how the required-update window lays
 * itself out and reacts, and when an updater passes work to its framework. Window tests build a
 * controller from sample data, an updater and a callback that records addresses instead of opening
 * them. An updater holding no controller leads to the download page, while one holding
 * FakeUpdateController counts the calls it receives. Gaps between widgets are measured in window
 * coordinates. The screenshot test also writes pictures in a light and a dark scheme.
 */
#include "Corvale/RequiredUpdateWindow.h"
#include "Corvale/RequiredUpdateWindowController.h"

#include "Controls/LinkButton.h"
#include "Controls/ProminentButton.h"
#include "Controls/RoleLabel.h"
#include "Corvale/ReleaseNotes.h"
#include "Corvale/ReleaseNotesBox.h"
#include "Corvale/Updater.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "tests/support/GuiFixtures.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvale {
namespace {

using Release = UpdateGate::Release;
using Required = UpdateGate::Required;

// One rendered line: its text, and the look of its first character run.
struct Line {
    QString text;
    double size;      // pixels, as the font was built
    int weight;
    bool indented;    // the bullet's hanging indent
    // The paragraph's top margin, which sets a later release apart from the one before it.
    double spaceBefore;
};

// Renders into a fresh document and flattens each text block to one Line, so that tests can
// compare plain values. The red is a parameter because render() takes the colour of the critical
// mark from its caller.
QList<Line> renderedLines(const QList<Release>& releases, const QColor& red = Qt::red)
{
    QTextDocument document;
    ReleaseNotes::render(document, releases, red);
    QList<Line> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Just the first fragment is read, so a differently styled run later in the line does not
        // show here; the test for the critical mark walks the fragments itself.
        const QTextCharFormat format = block.begin().fragment().charFormat();
        const QTextBlockFormat paragraph = block.blockFormat();
        // The margin moves the whole paragraph in and the equal negative indent pulls its first
        // line back out, so wrapped lines align with the text and not with the bullet. Both halves
        // must match for a line to count as indented.
        lines.append({block.text(), double(format.font().pixelSize()), format.font().weight(),
                      paragraph.leftMargin() == ReleaseNotes::bulletIndent && paragraph.textIndent() == -ReleaseNotes::bulletIndent,
                      paragraph.topMargin()});
    }
    return lines;
}

// Turns a size from the layout into the pixel size the font really gets, so expectations go
// through the same conversion as the rendered text.
double points(double layoutPoints) { return Fonts::sized(layoutPoints).pixelSize(); }

TEST(ReleaseNotesTest, RendersHeadingsBulletsAndPlainLinesAndDropsEmptyOnes)
{
    // The notes hold five source lines. The empty one is dropped, which leaves four, and the
    // release's own heading makes five rendered lines.
    const QList<Line> lines = renderedLines(
        {Release {QStringLiteral("1.4"), 131, false, QStringLiteral("# Fixes\n\n- Crash on open\n* Faster listing\nThanks")}});
    // Fatal, because the loop below indexes the list and would run past its end if a line were
    // missing.
    ASSERT_EQ(lines.size(), 5);
    const struct {
        const char* text;
        double size;
        int weight;
        bool indented;
    } expected[] = {
        {"Version 1.4 (131)", 13, QFont::DemiBold, false},
        {"Fixes", 12, QFont::DemiBold, false},
        {"\u2022  Crash on open", 12, QFont::Normal, true},
        {"\u2022  Faster listing", 12, QFont::Normal, true},
        {"Thanks", 12, QFont::Normal, false},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_DOUBLE_EQ(lines[i].size, points(expected[i].size));
        EXPECT_EQ(lines[i].weight, expected[i].weight);
        EXPECT_EQ(lines[i].indented, expected[i].indented);
    }
}

TEST(ReleaseNotesTest, SplitsAtEveryLineBreakAndTrimsOnlySpaces)
{
    // Each letter is parted from the next by a different line break. The pair "\r\n" leaves no
    // empty line between g and h, the line of tab, space and no-break space disappears, and
    // "spaced" loses the blanks on both sides.
    const QString notes = QString::fromUtf8("a\rb\vc\fd\u0085e\u2028f\u2029g\r\nh\n\n\t \u00a0\n  spaced\t\u2003");
    EXPECT_EQ(ReleaseNotes::lines(notes),
              (QStringList {"a", "b", "c", "d", "e", "f", "g", "h", "spaced"}));

    // A heading needs no space after its marks, and all leading "#" go. A bullet does need one, so
    // "-dash" and "*star" stay plain text. In "  -   spaced bullet" the outer blanks and one space
    // after the dash are dropped; the two that remain follow the bullet's own two, which makes
    // four.
    const struct {
        const char* line;
        const char* shown;
        bool indented;
        int weight;
    } rows[] = {
        {"### Deep heading", "Deep heading", false, QFont::DemiBold},
        {"#NoSpace", "NoSpace", false, QFont::DemiBold},
        {"  -   spaced bullet", "\u2022    spaced bullet", true, QFont::Normal},
        {"-dash", "-dash", false, QFont::Normal},
        {"*star", "*star", false, QFont::Normal},
        {"1. numbered", "1. numbered", false, QFont::Normal},
        {"**bold?**", "**bold?**", false, QFont::Normal},
    };
    for (const auto& row : rows) {
        const QList<Line> lines = renderedLines({Release {QStringLiteral("2"), 3, false, QString::fromUtf8(row.line)}});
        ASSERT_EQ(lines.size(), 2) << row.line;
        EXPECT_EQ(lines[1].text, QString::fromUtf8(row.shown)) << row.line;
        EXPECT_EQ(lines[1].indented, row.indented) << row.line;
        EXPECT_EQ(lines[1].weight, row.weight) << row.line;
    }
}

TEST(ReleaseNotesTest, MarksCriticalReleasesInRedAndSpacesLaterReleases)
{
    const QColor red(255, 59, 48);
    // Rendered twice: this document keeps the separate runs that the colour checks need, while
    // renderedLines() gives the text and spacing of each line.
    QTextDocument document;
    ReleaseNotes::render(document,
                         {Release {QStringLiteral("1.5"), 140, true, QStringLiteral("Urgent")},
                          Release {QStringLiteral("1.4.131"), 131, false, QStringLiteral("Calm")}},
                         red);
    const QList<Line> lines = renderedLines({Release {QStringLiteral("1.5"), 140, true, QStringLiteral("Urgent")},
                                             Release {QStringLiteral("1.4.131"), 131, false, QStringLiteral("Calm")}},
                                            red);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].text, QStringLiteral("Version 1.5 (140)  CRITICAL"));
    EXPECT_EQ(lines[0].spaceBefore, 0);
    // The build number is left out where the version already ends in it: 1.4.131 with build 131
    // stays as it is, while 1.5 with build 140 becomes "1.5 (140)".
    EXPECT_EQ(lines[2].text, QStringLiteral("Version 1.4.131"));
    EXPECT_EQ(lines[2].spaceBefore, ReleaseNotes::releaseSpacing);
    EXPECT_EQ(lines[3].spaceBefore, 0);

    // "CRITICAL" alone is red, bold and small; the heading before it takes the view's colour.
    const QTextBlock heading = document.begin();
    // Counted because a loop that meets no such run would pass without checking anything.
    int marks = 0;
    for (auto run = heading.begin(); !run.atEnd(); ++run) {
        const QTextCharFormat format = run.fragment().charFormat();
        if (run.fragment().text() == QStringLiteral("CRITICAL")) {
            ++marks;
            EXPECT_EQ(format.foreground().color(), red);
            EXPECT_EQ(format.font().weight(), QFont::Bold);
            EXPECT_DOUBLE_EQ(format.font().pixelSize(), points(10));
        } else {
            // No brush means that the run sets no colour of its own, so it is drawn in the view's
            // text colour and follows a change of scheme.
            EXPECT_EQ(format.foreground().style(), Qt::NoBrush) << run.fragment().text().toStdString();
        }
    }
    EXPECT_EQ(marks, 1);
    // Two blocks on from the first lies the second release's heading, after the line "Urgent";
    // that release is not critical and must carry no mark.
    EXPECT_FALSE(document.begin().next().next().text().contains(QStringLiteral("CRITICAL")));
}

// An updater as a framework would make it, recording what it is asked.
class FakeUpdateController : public UpdateController {
public:
    void startUpdater() override { ++starts; }
    void setAutomaticCheckInterval(std::chrono::seconds interval) override { this->interval = interval; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool sessionInProgress() const override { return inProgress; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override { ++userChecks; }

    // The counters record what the updater asked for, and the other fields are the answers it
    // gets. By default a check is allowed: automatic checks are on, checking is possible, no
    // session runs and there is no earlier check.
    int starts = 0;
    std::chrono::seconds interval {0};
    bool automatic = true;
    bool canCheck = true;
    bool inProgress = false;
    std::optional<QDateTime> lastCheck;
    int backgroundChecks = 0;
    int userChecks = 0;
};

// Version 1.4, build 131, with 120 as the lowest build accepted. Without a download address the
// window has neither link nor hint, so tests that pass false must not reach for them.
Required sampleRequired(QList<Release> releases, bool withDownload = true)
{
    Required required {QStringLiteral("1.4"), 131, 120, std::move(releases), std::nullopt};
    if (withDownload)
        required.download = QUrl(QStringLiteral("https://example.org/corvale/download"));
    return required;
}

// Two releases, the first critical, covering heading, bullets and plain text. They render to seven
// lines, few enough for the notes box to show them without scrolling.
const QList<Release> someNotes {
    Release {QStringLiteral("1.4"), 131, true, QStringLiteral("# Fixes\n\n- Crash on open\n* Faster listing\nThanks")},
    Release {QStringLiteral("1.3.125"), 125, false, QStringLiteral("- Smaller downloads")},
};

// Forty bullets, enough to push the notes box to its height limit and make it scroll.
QList<Release> longNotes()
{
    QString notes;
    for (int i = 1; i <= 40; ++i)
        notes += QStringLiteral("- Fixed problem number %1 that appeared when a long archive name was shown\n").arg(i);
    return {Release {QStringLiteral("1.4"), 131, true, notes}};
}

class RequiredUpdateWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<RequiredUpdateWindowController> makeController(const Required& required, Updater& updater)
    {
        // The callback writes into this fixture's list, so a controller must not outlive the test;
        // the tests keep theirs in local variables. Returning true reports the page as opened.
        return std::make_unique<RequiredUpdateWindowController>(required, updater, [this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    // The typed null pointer picks the constructor that takes a controller, which leaves an
    // updater with no framework behind it.
    Updater noFramework {std::unique_ptr<UpdateController>()};
    QList<QUrl> opened;
};

// Gives the first row below the widget, so top(b) - bottom(a) is the exact gap: a widget at 100
// with height 20 ends at 120, and one starting at 136 lies 16 below it.
int bottom(const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(0, widget->height())).y(); }
int top(const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(0, 0)).y(); }

TEST_F(RequiredUpdateWindowTest, NamesTheVersionAndHasNoCloseButton)
{
    auto controller = makeController(sampleRequired(someNotes), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Update required"));
    EXPECT_EQ(window.title()->text(), QStringLiteral("Update required"));
    EXPECT_EQ(window.explanation()->text(),
              QStringLiteral("This version has an important problem, fixed in an update. To keep using Corvale, "
                             "install version 1.4 (131)."));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal limits are what make the window impossible to resize.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.width(), RequiredUpdateWindow::stackWidth + 64);
    EXPECT_FALSE(window.icon()->pixmap().isNull());
    EXPECT_EQ(window.quitButton()->text(), QStringLiteral("Quit"));
    EXPECT_EQ(window.updateButton()->text(), QStringLiteral("Update"));
    EXPECT_EQ(window.downloadLink()->text(), QStringLiteral("Download the update from the website"));
    // The link takes no keyboard focus, so the Tab key passes it by.
    EXPECT_EQ(window.downloadLink()->focusPolicy(), Qt::NoFocus);
    // isHidden() reads the widget's own flag. The window has not been shown yet, so isVisible()
    // would be false for every widget and prove nothing.
    EXPECT_TRUE(window.downloadHint()->isHidden());
}

TEST_F(RequiredUpdateWindowTest, TheServersTextsCannotDisturbTheWindowsOwn)
{
    const QChar rightToLeftOverride(0x202E), popFormatting(0x202C), rightToLeftIsolate(0x2067), popIsolate(0x2069);
    // Covers the two ranges of direction controls: the embeddings and overrides with their closing
    // mark, and the isolates with theirs.
    const auto hasDirectionControls = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        });
    };
    {
        // An override in the version would turn the rest of our sentence around.
        Required required = sampleRequired({});
        // Both controls are removed while the letters around them stay, which leaves "1.4evil" in
        // the sentence.
        required.latestVersion = QStringLiteral("1.4") + rightToLeftOverride + QStringLiteral("evil") + rightToLeftIsolate;
        auto controller = makeController(required, noFramework);
        EXPECT_EQ(controller->window()->explanation()->text(),
                  QStringLiteral("This version has an important problem, fixed in an update. To keep using Corvale, install version 1.4evil (131)."));
    }
    {
        // A right-to-left version is set apart, so that it keeps to its own place.
        Required required = sampleRequired({});
        required.latestVersion = QStringLiteral("גרסה");
        auto controller = makeController(required, noFramework);
        const QString text = controller->window()->explanation()->text();
        // The isolate wraps the build number together with the version, so the pair keeps its
        // order; the period after it belongs to the sentence and stays outside.
        EXPECT_TRUE(text.contains(QChar(0x2068) + QStringLiteral("גרסה (131)") + popIsolate)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(popIsolate + QStringLiteral(".")));
    }
    {
        // No version: no double space.
        Required required = sampleRequired({});
        // With no version to show, the build stands alone, without the brackets it has beside a
        // version.
        required.latestVersion.clear();
        auto controller = makeController(required, noFramework);
        EXPECT_EQ(controller->window()->explanation()->text(),
                  QStringLiteral("This version has an important problem, fixed in an update. To keep using Corvale, install version 131."));
    }
    // The notes take their own way into the document, so the same removal is checked there, both
    // in a version heading and in a bullet.
    const QList<Line> lines = renderedLines({Release {QStringLiteral("2") + rightToLeftOverride + QStringLiteral(".0"), 140, true,
                                                      QStringLiteral("- Fixed ") + rightToLeftOverride + QStringLiteral("this") + popFormatting}});
    ASSERT_EQ(lines.size(), 2);
    for (const Line& line : lines)
        EXPECT_FALSE(hasDirectionControls(line.text)) << line.text.toStdString();
    EXPECT_EQ(lines[0].text, QStringLiteral("Version 2.0 (140)  CRITICAL"));
    EXPECT_EQ(lines[1].text, QStringLiteral("•  Fixed this"));
}

TEST_F(RequiredUpdateWindowTest, AVeryLongVersionIsShortenedInItsMiddleAndUnbreakableNotesWrap)
{
    Required required = sampleRequired({Release {QStringLiteral("1.4"), 131, false, QString(400, QLatin1Char('x'))}});
    // 304 characters without a space, so the label finds no place to break and has to shorten the
    // version itself.
    required.latestVersion = QStringLiteral("1.4-") + QString(300, QLatin1Char('7'));
    auto controller = makeController(required, noFramework);
    RequiredUpdateWindow& window = *controller->window();
    const QString text = window.explanation()->text();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << "elided, not cut at both edges";
    EXPECT_TRUE(text.startsWith(QStringLiteral("This version has an important problem"))) << "our words stay";
    EXPECT_TRUE(text.endsWith(QStringLiteral("(131)."))) << "the build stays";
    // The tooltip keeps the full version and build, so what the ellipsis hides can still be read.
    EXPECT_EQ(window.explanation()->toolTip(), QStringLiteral("1.4-") + QString(300, QLatin1Char('7')) + QStringLiteral(" (131)"));
    EXPECT_EQ(window.width(), RequiredUpdateWindow::stackWidth + 64) << "the window keeps its width";
    // A label wraps between words, so a single word wider than the column would be clipped or
    // would widen the window; each word is therefore measured alone.
    for (const QString& word : text.split(QLatin1Char(' ')))
        EXPECT_LE(window.explanation()->fontMetrics().horizontalAdvance(word), RequiredUpdateWindow::stackWidth) << word.toStdString();

    // The notes' one long word wraps inside the box instead of running out of it.
    QTextDocument document;
    ReleaseNotes::render(document, required.releases, Qt::red);
    // The layout needs a width before it can wrap. The heading is the first block, so the last one
    // is the word of 400 letters, which must now take several lines.
    document.setTextWidth(RequiredUpdateWindow::stackWidth);
    EXPECT_LE(document.idealWidth(), RequiredUpdateWindow::stackWidth);
    EXPECT_GT(document.lastBlock().layout()->lineCount(), 1);
}

TEST_F(RequiredUpdateWindowTest, AtTwentyPointsTheWindowFitsTheScreen)
{
    // The font belongs to the whole application and would carry over into later tests. The sizes
    // are copied, the controller is destroyed and the font is put back before anything is
    // compared.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(20);
    QApplication::setFont(large);
    // Long notes give the box its greatest height, which makes this the tallest window at the
    // larger font.
    auto controller = makeController(sampleRequired(longNotes()), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize size = window.size();
    controller.reset();
    QApplication::setFont(before);
    EXPECT_LE(size.height(), screen.height());
    EXPECT_LE(size.width(), screen.width());
}

TEST_F(RequiredUpdateWindowTest, WithoutReleasesTheButtonsFollowTheExplanation)
{
    auto controller = makeController(sampleRequired({}), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    EXPECT_EQ(window.notesBox(), nullptr);
    // The button's parent is the row that holds both buttons, so the gap is measured to the row
    // and not to the button inside it.
    EXPECT_EQ(top(window.updateButton()->parentWidget()) - bottom(window.explanation()), 16);
}

// Runs the box below its limit, with ordinary notes and above its limit. The gaps around it must
// stay at 16 in each case, whatever its height.
TEST_F(RequiredUpdateWindowTest, TheNotesBoxIsAsTallAsItsNotesWithinItsLimits)
{
    struct Case {
        const char* name;
        QList<Release> releases;
        bool scrolls;
    };
    const Case cases[] = {
        {"short", {Release {QStringLiteral("1.4"), 131, false, QString()}}, false},
        {"some", someNotes, false},
        {"long", longNotes(), true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto controller = makeController(sampleRequired(row.releases), noFramework);
        RequiredUpdateWindow& window = *controller->window();
        // The window is shown first so that the layout is settled and the scroll bar has its
        // range.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ReleaseNotesBox* box = window.notesBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->width(), 460);
        // Content 30 high would give a box of 44, 150 stays 150, and 900 is cut to 260.
        EXPECT_EQ(box->height(), std::clamp(box->contentHeight(), 44, 260));
        EXPECT_EQ(top(box) - bottom(window.explanation()), 16);
        EXPECT_EQ(top(window.updateButton()->parentWidget()) - bottom(box), 16);
        QScrollBar* scroller = box->textView()->verticalScrollBar();
        // Reaching the upper limit and having something to scroll go together: a box below 260
        // shows all of its notes.
        EXPECT_EQ(box->height() == 260, row.scrolls);
        EXPECT_EQ(scroller->maximum() > 0, row.scrolls);
    }
}

TEST_F(RequiredUpdateWindowTest, TheLinkOpensThePageAndTheHintGrowsTheWindowOnce)
{
    auto controller = makeController(sampleRequired(someNotes), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken before the click, as the reference for how far the hint makes the window grow.
    const QRect before = window.geometry();

    QTest::mouseClick(window.downloadLink(), Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl> {QUrl(QStringLiteral("https://example.org/corvale/download"))}));
    EXPECT_TRUE(window.downloadHint()->isVisible());
    EXPECT_EQ(window.downloadHint()->text(),
              QStringLiteral("Open the downloaded file and install it in place of this version."));
    const QRect after = window.geometry();
    // The window grows downwards only: its corner and width stay, and its height gains the gap of
    // 4 and the hint. With a hint 17 high, a window of 500 becomes 521.
    EXPECT_EQ(after.topLeft(), before.topLeft());
    EXPECT_EQ(after.width(), before.width());
    EXPECT_EQ(after.height(), before.height() + 4 + window.downloadHint()->height());
    EXPECT_EQ(top(window.downloadHint()) - bottom(window.downloadLink()), 4);

    // The second click opens the page again, but the hint is already there and must not add its
    // height twice.
    QTest::mouseClick(window.downloadLink(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(window.geometry(), after);
}

TEST_F(RequiredUpdateWindowTest, ReturnPressesUpdateWhichOpensTheDownloadPageWithoutAFramework)
{
    auto controller = makeController(sampleRequired(someNotes), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    window.show();
    window.activateWindow();
    // Keyboard shortcuts and the default button work in an active window, so the test waits for
    // that before it sends a key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is put on Quit on purpose: Return must still press Update, not the button that has the
    // focus.
    window.quitButton()->setFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(window.downloadHint()->isVisible());
}

TEST_F(RequiredUpdateWindowTest, UpdateWithoutADownloadPageDoesNothingWithoutAFramework)
{
    auto controller = makeController(sampleRequired(someNotes, false), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    // The widgets are not made at all, rather than hidden, so code that uses them has to check for
    // null.
    EXPECT_EQ(window.downloadLink(), nullptr);
    EXPECT_EQ(window.downloadHint(), nullptr);
    const QSize size = window.size();
    // With neither a framework nor an address there is nothing to open, and the click must not
    // make the window grow for a hint that does not exist.
    window.updateButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(window.size(), size);
}

TEST_F(RequiredUpdateWindowTest, UpdateAsksAFrameworkThatCanCheckAndFallsBackWhenItCannot)
{
    auto framework = std::make_unique<FakeUpdateController>();
    // The reference is taken before ownership moves into the updater and stays valid as long as
    // the updater lives. The updater is declared before the controller, so it also outlives it.
    FakeUpdateController& fake = *framework;
    Updater updater(std::move(framework));
    auto controller = makeController(sampleRequired(someNotes), updater);

    // The first click has to start the updater by itself, since nothing here called start() before
    // it.
    controller->window()->updateButton()->click();
    EXPECT_TRUE(updater.started());
    EXPECT_EQ(fake.userChecks, 1);
    EXPECT_TRUE(opened.isEmpty());

    // Once the framework says it cannot check, the same button opens the download page. The
    // user-check count stays at 1, and the updater is not started again.
    fake.canCheck = false;
    controller->window()->updateButton()->click();
    EXPECT_EQ(fake.userChecks, 1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(fake.starts, 1);
}

TEST_F(RequiredUpdateWindowTest, QuitCtrlQAndClosingTheWindowAllAskToQuit)
{
    auto controller = makeController(sampleRequired(someNotes), noFramework);
    RequiredUpdateWindow& window = *controller->window();
    // The signal is only counted and nothing acts on it, so the window stays open and one test can
    // try all three ways in turn.
    QSignalSpy quits(controller.get(), &RequiredUpdateWindowController::quitRequested);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.quitButton()->click();
    EXPECT_EQ(quits.count(), 1);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    // A button's shortcut clicks it after a short press animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits.count() == 2; }, 2000));

    // Closing the window must ask to quit like the button does; otherwise the application could go
    // on running with no window to show.
    window.close();
    EXPECT_EQ(quits.count(), 3);
}

// Creates the folder if needed, because saving an image does not create missing folders.
QString screenshotFolder()
{
    const QString folder = test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_FOLDER));
    QDir().mkpath(folder);
    return folder;
}

// The fixtures' schemes, with the push button's roles too, which the Quit button reads.
QPalette scheme(bool dark)
{
    QPalette palette = dark ? test::darkPalette() : test::lightPalette();
    palette.setColor(QPalette::Button, dark ? QColor(70, 70, 72) : QColor(252, 252, 252));
    // Button text takes the window's text colour, so it stays readable on the button colour chosen
    // for each scheme.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

TEST_F(RequiredUpdateWindowTest, Screenshots)
{
    struct Shot {
        const char* name;
        QList<Release> releases;
        bool download;
        bool hint;
    };
    // Five layouts, each taken in both schemes, make ten pictures. The hint is set only where a
    // download exists, since the link that brings it up is missing otherwise.
    const Shot shots[] = {
        {"no-notes", {}, true, false},
        {"notes", someNotes, true, false},
        {"notes-hint", someNotes, true, true},
        {"long-notes", longNotes(), true, false},
        {"notes-no-download", someNotes, false, false},
    };
    for (const bool dark : {false, true}) {
        for (const Shot& shot : shots) {
            auto controller = makeController(sampleRequired(shot.releases, shot.download), noFramework);
            RequiredUpdateWindow& window = *controller->window();
            // Set before the window is shown, so that it is painted in the right scheme from the
            // start.
            window.setPalette(scheme(dark));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (shot.hint)
                window.downloadLink()->click();
            const QString path = QDir(screenshotFolder())
                                     .filePath(QStringLiteral("required-update-%1-%2.png")
                                                   .arg(QString::fromLatin1(shot.name), dark ? "dark" : "light"));
            const QImage image = window.grab().toImage();
            ASSERT_TRUE(image.save(path)) << path.toStdString();
            // The picture is in device pixels and the window in logical ones: at a ratio of 2, a
            // window 500 wide gives an image 1000 wide.
            EXPECT_EQ(image.size() / image.devicePixelRatio(), window.size());
            // The background follows the scheme.
            EXPECT_EQ(Colors::isDark(window.palette()), dark);
            // The point lies close to the corner, outside the controls, so it shows the bare
            // background.
            EXPECT_EQ(image.pixelColor(2, 2), scheme(dark).color(QPalette::Window)) << shot.name;
        }
    }
}

// The first row is the one that counts as configured, and changing just its scheme to http is
// enough to refuse it. Even that row gets no controller, so start() and checkForUpdates() must do
// nothing and leave the updater unstarted.
TEST(UpdaterTest, IsBuiltWithoutAControllerHoweverTheBundleIsConfigured)
{
    const struct {
        const char* feed;
        const char* key;
        bool configured;
    } rows[] = {
        {"https://example.org/feed.xml", "key", true},
        {"http://example.org/feed.xml", "key", false},
        {"https://example.org/feed.xml", "", false},
        {"", "", false},
    };
    for (const auto& row : rows) {
        const BundleInfo info(QString(), QStringLiteral("97"), QStringLiteral("1.0"), QString::fromLatin1(row.feed),
                              QString::fromLatin1(row.key), QString());
        EXPECT_EQ(Updater::configuredForUpdates(info), row.configured) << row.feed;
        Updater updater(info);
        EXPECT_EQ(updater.controller(), nullptr);
        updater.start();
        updater.checkForUpdates();
        EXPECT_FALSE(updater.started());
    }
}

TEST(UpdaterTest, StartsOnceAndChecksInTheBackgroundWhenTheLastCheckIsOverAnHourOld)
{
    auto framework = std::make_unique<FakeUpdateController>();
    FakeUpdateController& fake = *framework;
    // A fixed time, handed to the updater as its clock, so the ages below are exact and the
    // one-hour limit can be hit to the second.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    Updater updater(std::move(framework), [now] { return now; });

    updater.dueCheck();  // not started: nothing
    EXPECT_EQ(fake.backgroundChecks, 0);
    updater.start();
    // The second call must have no effect: one start is counted, and the activation below causes
    // one check and not two.
    updater.start();
    EXPECT_EQ(fake.starts, 1);
    EXPECT_EQ(fake.interval, std::chrono::seconds(3600));

    // Activation, once per start however often start ran.
    fake.lastCheck = now.addSecs(-2 * 3600);
    // Sent by hand to stand for the user returning to the application. The last check is two hours
    // old by then, so a check is due.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(fake.backgroundChecks, 1);

    // An hour must be exceeded, so 3600 seconds is not yet enough while 7200 is, and having no
    // earlier check counts as due. The last three rows keep the 7200 seconds and change one other
    // condition each, which shows that any one of them holds the check back.
    const struct {
        const char* name;
        std::optional<QDateTime> lastCheck;
        bool automatic, canCheck, inProgress;
        bool checks;
    } rows[] = {
        {"two hours after the last check", now.addSecs(-7200), true, true, false, true},
        {"ten minutes after", now.addSecs(-600), true, true, false, false},
        {"exactly an hour after", now.addSecs(-3600), true, true, false, false},
        {"never checked", std::nullopt, true, true, false, true},
        {"no automatic checks", now.addSecs(-7200), false, true, false, false},
        {"cannot check now", now.addSecs(-7200), true, false, false, false},
        {"an update in progress", now.addSecs(-7200), true, true, true, false},
    };
    for (const auto& row : rows) {
        fake.lastCheck = row.lastCheck;
        fake.automatic = row.automatic;
        fake.canCheck = row.canCheck;
        fake.inProgress = row.inProgress;
        // The counter keeps running from row to row, so the difference is what tells whether this
        // row caused a check.
        const int before = fake.backgroundChecks;
        updater.dueCheck();
        EXPECT_EQ(fake.backgroundChecks - before, row.checks ? 1 : 0) << row.name;
    }
}

}  // namespace
}  // namespace corvale
