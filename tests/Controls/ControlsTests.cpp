/*
 * Checks the sizes, colours, texts and painted pixels of the small widgets. Light and dark
 * palettes are set on the widgets directly, so the colour results do not hang on the desktop's
 * theme. Where a getter exposes the value it is compared directly; otherwise the widget is grabbed
 * into an image and chosen pixels or the whole picture are examined. Geometry tests show the
 * widget and process events first, because a layout places its children only once it has been
 * activated.
 */
#include "Controls/Artwork.h"
#include "Controls/CapsuleButton.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/OutlineBox.h"
#include "Controls/ProminentButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/SeparatorLine.h"
#include "Controls/Spinner.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"
#include "Platform/Gui/TypeRegistry.h"
#include "tests/support/GuiFixtures.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace corvale;
using test::darkPalette;
using test::grabbed;
using test::lightPalette;

TEST(CapsuleButton, IsTitleWidthPlus24By24)
{
    CapsuleButton button(QStringLiteral("Decompress To\u2026"));
    // The text width is fractional and is rounded up before the 24 pixels are added: a title 85.3
    // wide gives 86 + 24 = 110. Rounding down could leave the title short of room.
    const int expected = int(std::ceil(textWidth(button.title(), button.font()))) + 24;
    EXPECT_EQ(button.sizeHint(), QSize(expected, 24));
    button.setTitle(QStringLiteral("Extract Selected\u2026"));
    EXPECT_EQ(button.title(), QStringLiteral("Extract Selected\u2026"));
    // Relies on the second title being wider than the first; the size hint has to follow a title
    // change rather than keep the first measurement.
    EXPECT_GT(button.sizeHint().width(), expected);
}

// Both states use the same base colour, black in light and white in dark, and only the alpha rises
// on pressing: 0.07 to 0.16 and 0.12 to 0.22. That is why one rule darkens in light and brightens
// in dark. The comparison is exact, so changing an alpha in the button means changing it here.
TEST(CapsuleButton, PressedFillDarkensInLightAndBrightensInDark)
{
    const struct {
        QPalette palette;
        QColor idle;
        QColor pressed;
    } rows[] = {
        {lightPalette(), QColor::fromRgbF(0, 0, 0, 0.07f), QColor::fromRgbF(0, 0, 0, 0.16f)},
        {darkPalette(), QColor::fromRgbF(1, 1, 1, 0.12f), QColor::fromRgbF(1, 1, 1, 0.22f)},
    };
    for (const auto& row : rows) {
        CapsuleButton button(QStringLiteral("Go"));
        button.setPalette(row.palette);
        EXPECT_EQ(button.backgroundColor(), row.idle);
        // Puts the button in its pressed state without sending mouse events, and the later call
        // checks that the idle colour returns.
        button.setDown(true);
        EXPECT_EQ(button.backgroundColor(), row.pressed);
        button.setDown(false);
        EXPECT_EQ(button.backgroundColor(), row.idle);
    }
}

TEST(CapsuleButton, EndsStayRoundAtAnyHeight)
{
    // At height 24 the round end has radius 12, and the middle of pixel (1, 1) lies about 14.8
    // from its centre, so it must be transparent. At height 40 the radius is 20 and the distance
    // about 26.2. The second sample, (12, 6) or (20, 10), sits half a radius above the centre.
    for (const int height : {24, 40}) {
        CapsuleButton button(QStringLiteral("Go"));
        button.resize(120, height);
        const QImage image = grabbed(button);
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << height;                       // the corner is cut away
        EXPECT_GT(qAlpha(image.pixel(height / 2, height / 2 - height / 4)), 0) << height;  // inside the round end
    }
}

// Changes nothing but the palette between the two grabs, so a widget that kept colours from the
// first scheme would paint the same pixels again and fail.
TEST(SchemeChange, RepaintsFromThePaletteAlone)
{
    SeparatorLine line;
    OutlineBox box;
    // Two pixels wide, so row 1 of the box, sampled below, still lies on the top border.
    box.setBorderWidth(2);
    line.resize(40, 1);
    box.resize(40, 40);
    line.setPalette(lightPalette());
    box.setPalette(lightPalette());
    const QRgb lightLine = grabbed(line).pixel(10, 0);
    const QRgb lightBox = grabbed(box).pixel(20, 1);
    line.setPalette(darkPalette());
    box.setPalette(darkPalette());
    const QColor drawn = QColor::fromRgba(grabbed(line).pixel(10, 0));
    const QColor expected = Colors::separator(darkPalette());
    // The tolerances allow for rounding: colours are stored in 8 bits in the image, and a low
    // alpha costs further precision when it is multiplied into them.
    EXPECT_NEAR(drawn.red(), expected.red(), 3);
    EXPECT_NEAR(drawn.green(), expected.green(), 3);
    EXPECT_NEAR(drawn.blue(), expected.blue(), 3);
    EXPECT_NEAR(drawn.alpha(), expected.alpha(), 2);
    EXPECT_NE(grabbed(line).pixel(10, 0), lightLine);
    EXPECT_NE(grabbed(box).pixel(20, 1), lightBox);
    // The expected border alpha is 0.225, so values from 0.215 to 0.235 pass.
    EXPECT_NEAR(box.borderColor().alphaF(), 0.5 * 0.45, 0.01);
}

TEST(Spinner, DrawsOnlyWhileAnimating)
{
    Spinner spinner;
    spinner.setPalette(lightPalette());
    // Counts pixels that are not fully transparent. Shape and colour do not matter, only whether
    // anything was painted, so the test survives a redesign of the spinner.
    const auto inkCount = [&] {
        const QImage image = grabbed(spinner);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    };
    EXPECT_EQ(inkCount(), 0);
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_GT(inkCount(), 0);
    spinner.stopAnimation();
    // Stopping must leave the widget blank, not frozen on its last frame.
    EXPECT_EQ(inkCount(), 0);
}

TEST(Artwork, EveryNamedResourceAndSymbolIsThere)
{
    // Comes before any lookup, since the names below are expected to resolve once it has run.
    ensureArtwork();
    for (const char* name : {"damaged", "unsupported", "invalidzip", "encrypted", "unreadable", "noindex", "Corvale"})
        EXPECT_TRUE(templateIcon(QString::fromLatin1(name)).has_value()) << name;
    for (const char* symbol : {"chevron.left", "chevron.right", "chevron.up", "chevron.down", "lock.fill", "xmark",
                               "sidebar.right", "square.stack.3d.up", "folder", "doc", "photo"})
        EXPECT_FALSE(symbolIcon(QString::fromLatin1(symbol)).isNull()) << symbol;
    // The counterpart to the loop above: an unknown name gives a null icon, so a non-null result
    // really means that the symbol exists.
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    TypeRegistry registry;
    // The registry must produce a drawable 16-pixel picture even for an empty string or a made-up
    // name, so callers have something to show.
    EXPECT_FALSE(registry.iconFor(QString(), true).pixmap(16).isNull());
    EXPECT_FALSE(registry.iconFor(QStringLiteral("qqqq"), false).pixmap(16).isNull());
}


TEST(CreditFooter, TheCreditLineIsTwoLabelsThatFollowTheScheme)
{
    CreditFooter footer;
    // The separating space belongs to the second label: the first text ends without one, and the
    // two joined must read as one sentence. Trimming either text would break the line.
    EXPECT_EQ(footer.creditLead()->text() + footer.creditRest()->text(),
              QStringLiteral("Corvale by Ferrowind \u00b7 Free, private and secure \u00b7 Support me on"));
    EXPECT_EQ(footer.creditLead()->text(), QStringLiteral("Corvale by Ferrowind"));
    EXPECT_EQ(footer.creditLead()->textFormat(), Qt::PlainText);
    EXPECT_EQ(footer.creditRest()->textFormat(), Qt::PlainText);
    EXPECT_EQ(footer.creditLead()->font(), Fonts::smallSystemFont());
    EXPECT_EQ(footer.creditRest()->font(), Fonts::smallSystemFont());
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        // Set on the footer alone, so the new colours have to reach both labels through it.
        footer.setPalette(palette);
        EXPECT_EQ(footer.creditLead()->textColor(), Colors::secondaryLabel(palette));
        EXPECT_EQ(footer.creditRest()->textColor(), Colors::tertiaryLabel(palette));
    }
}

TEST(CreditFooter, ReadsAsOneLineThenTheLink)
{
    CreditFooter footer;
    footer.resize(footer.sizeHint());
    footer.show();
    // Lets the pending show and layout events run; geometry read before this could still hold
    // default positions.
    QApplication::processEvents();
    const QRect lead = footer.creditLead()->geometry();
    const QRect rest = footer.creditRest()->geometry();
    const QRect link = footer.supportLink()->geometry();
    // QRect::right() is the last pixel inside the rectangle, not the one after it. A lead 100
    // pixels wide at x = 0 has right() of 99, so the rest must start at 100.
    EXPECT_EQ(rest.left(), lead.right() + 1);  // no gap inside the sentence
    EXPECT_EQ(link.left(), rest.right() + 1 + CreditFooter::spacing);
    // The space after the lead is part of the text and takes its width.
    EXPECT_GE(rest.width(), int(textWidth(footer.creditRest()->text(), footer.creditRest()->font())));
    EXPECT_EQ(footer.supportLink()->text(), QStringLiteral("Buy Me a Coffee"));
    EXPECT_EQ(footer.supportLink()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(footer.supportLink()->font().weight(), QFont::Medium);
}

TEST(CreditFooter, ANarrowFooterCutsTheLineAtItsTail)
{
    CreditFooter footer;
    // Takes 120 pixels away from the preferred width. The whole loss must fall on the second
    // label, as the checks below require the lead and the link to keep their full widths.
    footer.resize(footer.sizeHint().width() - 120, footer.sizeHint().height());
    footer.show();
    QApplication::processEvents();
    const QString shown = footer.creditRest()->shownText();
    EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
    // The ellipsis is a single UTF-16 unit, so chopped(1) removes exactly it, and what remains
    // must be the beginning of the full text.
    EXPECT_TRUE(footer.creditRest()->text().startsWith(shown.chopped(1))) << "cut at the tail";
    EXPECT_EQ(footer.creditLead()->geometry().width(), footer.creditLead()->sizeHint().width()) << "the name stays whole";
    EXPECT_EQ(footer.supportLink()->width(), footer.supportLink()->sizeHint().width());
}

TEST(RoleLabel, ElidesAtTheChosenEndOnlyWhenTooNarrow)
{
    RoleLabel label(QStringLiteral("12 files, 2 folders \u00b7 3.2 MB, 2.7 MB compressed"), Fonts::smallSystemFont(),
                    Colors::Role::secondaryLabel);
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), label.text()) << "no mode, no ellipsis";
    label.setElideMode(Qt::ElideRight);
    EXPECT_EQ(label.shownText(), label.text()) << "wide enough";
    // Once eliding is on, the label reports no minimum width, which lets a layout squeeze it
    // instead of widening the window.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    label.resize(80, label.height());
    EXPECT_TRUE(label.shownText().endsWith(u'\u2026'));
    EXPECT_TRUE(label.shownText().startsWith(QStringLiteral("12 ")));
    // The half pixel allows for fractional text widths.
    EXPECT_LE(textWidth(label.shownText(), label.font()), 80.5);
}

TEST(ProminentButton, ADisabledTitleStaysReadable)
{
    for (const QPalette& scheme : {lightPalette(), darkPalette()}) {
        ProminentButton button(QStringLiteral("Don\u2019t Show Again"));
        button.setPalette(scheme);
        button.setEnabled(false);
        button.resize(button.sizeHint());
        const QImage picture = grabbed(button).convertToFormat(QImage::Format_ARGB32);
        // Over the window colour, as the button sits in the preview.
        QImage shown(picture.size(), QImage::Format_ARGB32);
        shown.fill(scheme.color(QPalette::Active, QPalette::Window));
        // The painter is a temporary that is destroyed at the end of the statement, so painting
        // has finished before the pixels are read.
        QPainter(&shown).drawImage(0, 0, picture);
        // Six pixels in from the left at mid-height, a point taken to show the button's fill
        // rather than its title.
        const int fill = QColor(shown.pixel(6, shown.height() / 2)).lightness();
        int furthest = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                furthest = std::max(furthest, std::abs(QColor(shown.pixel(x, y)).lightness() - fill));
        EXPECT_GE(furthest, 70) << "title against its fill, dark scheme: " << Colors::isDark(scheme);
    }
}
