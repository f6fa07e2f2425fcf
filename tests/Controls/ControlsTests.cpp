#include "Controls/Artwork.h"
#include "Controls/CapsuleButton.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/OutlineBox.h"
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
#include <gtest/gtest.h>

#include <cmath>

using namespace corvale;
using test::darkPalette;
using test::grabbed;
using test::lightPalette;

TEST(CapsuleButton, IsTitleWidthPlus24By24)
{
    CapsuleButton button(QStringLiteral("Decompress To\u2026"));
    const int expected = int(std::ceil(textWidth(button.title(), button.font()))) + 24;
    EXPECT_EQ(button.sizeHint(), QSize(expected, 24));
    button.setTitle(QStringLiteral("Extract Selected\u2026"));
    EXPECT_EQ(button.title(), QStringLiteral("Extract Selected\u2026"));
    EXPECT_GT(button.sizeHint().width(), expected);
}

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
        button.setDown(true);
        EXPECT_EQ(button.backgroundColor(), row.pressed);
        button.setDown(false);
        EXPECT_EQ(button.backgroundColor(), row.idle);
    }
}

TEST(CapsuleButton, EndsStayRoundAtAnyHeight)
{
    for (const int height : {24, 40}) {
        CapsuleButton button(QStringLiteral("Go"));
        button.resize(120, height);
        const QImage image = grabbed(button);
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << height;                       // the corner is cut away
        EXPECT_GT(qAlpha(image.pixel(height / 2, height / 2 - height / 4)), 0) << height;  // inside the round end
    }
}

TEST(SchemeChange, RepaintsFromThePaletteAlone)
{
    SeparatorLine line;
    OutlineBox box;
    box.setBorderWidth(2);
    line.resize(40, 1);
    box.resize(40, 40);
    line.setPalette(lightPalette());
    box.setPalette(lightPalette());
    const QRgb lightLine = grabbed(line).pixel(10, 0);
    const QRgb lightBox = grabbed(box).pixel(20, 1);
    line.setPalette(darkPalette());
    box.setPalette(darkPalette());
    EXPECT_EQ(QColor(grabbed(line).pixel(10, 0)), Colors::separator(darkPalette()));
    EXPECT_NE(grabbed(line).pixel(10, 0), lightLine);
    EXPECT_NE(grabbed(box).pixel(20, 1), lightBox);
    EXPECT_NEAR(box.borderColor().alphaF(), 0.5 * 0.45, 0.01);
}

TEST(Spinner, DrawsOnlyWhileAnimating)
{
    Spinner spinner;
    spinner.setPalette(lightPalette());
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
    EXPECT_EQ(inkCount(), 0);
}

TEST(Artwork, EveryNamedResourceAndSymbolIsThere)
{
    ensureArtwork();
    for (const char* name : {"damaged", "unsupported", "invalidzip", "encrypted", "unreadable", "noindex", "Corvale"})
        EXPECT_TRUE(templateIcon(QString::fromLatin1(name)).has_value()) << name;
    for (const char* symbol : {"chevron.left", "chevron.right", "chevron.up", "chevron.down", "lock.fill", "xmark",
                               "sidebar.right", "square.stack.3d.up", "folder", "doc", "photo"})
        EXPECT_FALSE(symbolIcon(QString::fromLatin1(symbol)).isNull()) << symbol;
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    TypeRegistry registry;
    EXPECT_FALSE(registry.iconFor(QString(), true).pixmap(16).isNull());
    EXPECT_FALSE(registry.iconFor(QStringLiteral("qqqq"), false).pixmap(16).isNull());
}


TEST(CreditFooter, TheCreditLineIsTwoLabelsThatFollowTheScheme)
{
    CreditFooter footer;
    EXPECT_EQ(footer.creditLead()->text() + footer.creditRest()->text(),
              QStringLiteral("Corvale by Ferrowind \u00b7 Free, private and secure \u00b7 Support me on"));
    EXPECT_EQ(footer.creditLead()->text(), QStringLiteral("Corvale by Ferrowind"));
    EXPECT_EQ(footer.creditLead()->textFormat(), Qt::PlainText);
    EXPECT_EQ(footer.creditRest()->textFormat(), Qt::PlainText);
    EXPECT_EQ(footer.creditLead()->font(), Fonts::smallSystemFont());
    EXPECT_EQ(footer.creditRest()->font(), Fonts::smallSystemFont());
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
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
    QApplication::processEvents();
    const QRect lead = footer.creditLead()->geometry();
    const QRect rest = footer.creditRest()->geometry();
    const QRect link = footer.supportLink()->geometry();
    EXPECT_EQ(rest.left(), lead.right() + 1);  // no gap inside the sentence
    EXPECT_EQ(link.left(), rest.right() + 1 + CreditFooter::spacing);
    // The space after the lead is part of the text and takes its width.
    EXPECT_GE(rest.width(), int(textWidth(footer.creditRest()->text(), footer.creditRest()->font())));
    EXPECT_EQ(footer.supportLink()->text(), QStringLiteral("Buy Me a Coffee"));
    EXPECT_EQ(footer.supportLink()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(footer.supportLink()->font().weight(), QFont::Medium);
}
