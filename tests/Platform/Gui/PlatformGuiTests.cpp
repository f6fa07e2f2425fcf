/*
 * Checks the drawing helpers: palette-derived colours, tinted icons, text measurement and the icon
 * cache. Colours are computed from hand-made palettes, so the results don't depend on the
 * desktop's theme, while icons are drawn into images and judged by single pixels. `main` prepares
 * the environment and the QApplication before the tests run, since fonts and pixmaps need one.
 */
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"
#include "Platform/Gui/TypeRegistry.h"

#include <QApplication>
#include <cmath>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScratchFolder.h"

using namespace corvale;

namespace {

// Mid, Link and Highlight are the same in each scheme, so two schemes differ just by window and
// text colour.
QPalette scheme(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Mid, QColor(128, 128, 128));
    palette.setColor(QPalette::Link, QColor(0, 100, 220));
    palette.setColor(QPalette::Highlight, QColor(10, 130, 255));
    return palette;
}

// These are built before `main` creates the QApplication, so tests should rely only on the colours
// `scheme` sets.
const QPalette light = scheme(QColor(236, 236, 236), QColor(20, 20, 20));
const QPalette dark = scheme(QColor(40, 40, 40), QColor(235, 235, 235));

}  // namespace

TEST(Colors, LabelLevelsAreWindowTextAtFixedAlphas)
{
    for (const QPalette& palette : {light, dark}) {
        const QColor text = palette.color(QPalette::WindowText);
        const struct {
            Colors::Role role;
            double alpha;
        } rows[] = {{Colors::Role::label, 1.0}, {Colors::Role::secondaryLabel, 0.50}, {Colors::Role::tertiaryLabel, 0.26}, {Colors::Role::quaternaryLabel, 0.10}};
        for (const auto& row : rows) {
            const QColor color = Colors::color(row.role, palette);
            // `rgb()` leaves the alpha out, so the hue and the opacity are checked separately.
            EXPECT_EQ(color.rgb(), text.rgb());
            EXPECT_NEAR(color.alphaF(), row.alpha, 0.005);
        }
        EXPECT_EQ(Colors::separator(palette).rgb(), text.rgb());
        EXPECT_EQ(Colors::link(palette), palette.color(QPalette::Link));
        EXPECT_EQ(Colors::accent(palette), palette.color(QPalette::Highlight));
    }
}

TEST(Colors, SeparatorsShowOnEveryScheme)
{
    // Mid close to the window, as dark styles have it (42 on 47), must not hide the line.
    const auto over = [](QColor top, QColor under) {
        // Ordinary source-over blending on an opaque background: the line's share is its alpha,
        // the window's share is the rest. The separator is translucent, so its visible contrast
        // can be judged only after this.
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                                float(top.blueF() * a + under.blueF() * (1 - a)));
    };
    for (QPalette palette : {light, dark, scheme(QColor(47, 47, 47), QColor(230, 230, 230)), scheme(QColor(250, 250, 250), QColor(0, 0, 0))}) {
        // Puts Mid just below the window colour; for a window of 47 it comes to about 42, as 47 /
        // 1.12. The palette is a loop copy, so the shared ones stay as they are.
        palette.setColor(QPalette::Mid, palette.color(QPalette::Window).darker(112));
        const QColor window = palette.color(QPalette::Window);
        const QColor line = over(Colors::separator(palette), window);
        // Lightness runs from 0 to 255; the line must differ by at least 30 to be seen and by at
        // most 80 to stay quiet.
        EXPECT_GE(std::abs(line.lightness() - window.lightness()), 30) << window.name().toStdString();
        EXPECT_LE(std::abs(line.lightness() - window.lightness()), 80) << "a separator, not a rule";
    }
}

TEST(Colors, DarkMeansWindowDarkerThanText)
{
    EXPECT_FALSE(Colors::isDark(light));
    EXPECT_TRUE(Colors::isDark(dark));
    EXPECT_EQ(Colors::systemOrange(light), QColor(255, 149, 0));
    EXPECT_NE(Colors::systemOrange(dark), Colors::systemOrange(light));
    // A semi-transparent label must not confuse the decision.
    EXPECT_TRUE(Colors::isDark(scheme(QColor(0, 0, 0), QColor(255, 255, 255, 40))));
}

TEST(TemplateIcon, TakesItsColourWhenDrawn)
{
    test::ScratchFolder scratch;
    const auto path = scratch / "square.svg";
    // Only the left half of the square is filled, which leaves a right half that must stay
    // transparent.
    test::writeFile(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect x="0" y="0" width="5" height="10" fill="#000"/></svg>)");
    const TemplateIcon icon{QIcon(QString::fromStdString(path.string()))};
    ASSERT_FALSE(icon.isNull());
    for (const QColor tint : {QColor(255, 0, 0), QColor(0, 200, 0, 128)}) {
        // Ten units at a ratio of 2 give 20 pixels, with the shape in columns 0 to 9. The
        // conversion undoes alpha premultiplication, so a half-transparent tint can be compared
        // channel by channel; the tolerance of 2 absorbs its rounding.
        const QImage image = icon.pixmap(QSizeF(10, 10), 2.0, tint).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(20, 20));
        const QRgb inside = image.pixel(2, 10);
        EXPECT_NEAR(qRed(inside), tint.red(), 2);
        EXPECT_NEAR(qGreen(inside), tint.green(), 2);
        EXPECT_NEAR(qBlue(inside), tint.blue(), 2);
        EXPECT_NEAR(qAlpha(inside), tint.alpha(), 2);
        EXPECT_EQ(qAlpha(image.pixel(17, 10)), 0);  // outside the shape stays clear
    }
    EXPECT_FALSE(templateIcon(QStringLiteral("no-such-artwork")).has_value());
}

// Drawn into a square, a wide shape keeps its proportions, centred; a copy draws the same.
TEST(TemplateIcon, KeepsItsProportionsInAnyRectangle)
{
    test::ScratchFolder scratch;
    const auto path = scratch / "wide.svg";
    // At 20 by 10 the shape fits a 16-pixel square as 16 by 8, covering rows 4 to 11. Rows 5 and
    // 10 are therefore inside it, rows 2 and 13 outside.
    test::writeFile(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect x="0" y="0" width="20" height="10" fill="#000"/></svg>)");
    const TemplateIcon icon{QIcon(QString::fromStdString(path.string()))};
    const auto drawn = [](const TemplateIcon& which) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        which.paint(painter, QRectF(0, 0, 16, 16), Qt::black);
        // The painter must let go of the image before the image is returned.
        painter.end();
        return image;
    };
    const QImage first = drawn(icon);
    const auto opaque = [&](int x, int y) { return qAlpha(first.pixel(x, y)) > 128; };
    EXPECT_TRUE(opaque(1, 8) && opaque(14, 8)) << "full width";
    EXPECT_TRUE(opaque(8, 5) && opaque(8, 10)) << "half the height, centred";
    EXPECT_FALSE(opaque(8, 2) || opaque(8, 13)) << "clear above and below";
    const TemplateIcon copy = icon;
    EXPECT_EQ(drawn(copy), first);
    // Drawing must leave no trace in the icon, so a repeated drawing gives identical pixels.
    EXPECT_EQ(drawn(icon), first) << "the second drawing";
}

TEST(TextMeasure, WidthGrowsWithTheTextAndTheFont)
{
    QFont small = QApplication::font();
    // Pixel sizes keep the result independent of the screen's resolution.
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(20);
    const QString text = QStringLiteral("Damaged archive");
    EXPECT_GT(textWidth(text, small), 0);
    // Doubling the font need not double the width exactly, so a factor of 1.5 is enough.
    EXPECT_GT(textWidth(text, large), textWidth(text, small) * 1.5);
    EXPECT_LT(textWidth(QStringLiteral("Damaged"), small), textWidth(text, small));
    EXPECT_EQ(textWidth(QString(), small), 0);
    // Equal to its own ceiling means the line height is a whole number.
    EXPECT_EQ(lineHeight(small), std::ceil(lineHeight(small)));
}

TEST(TypeRegistryIcons, AreCachedByExtensionAndNeverNull)
{
    TypeRegistry registry;
    // An equal `cacheKey` later shows that the same icon was handed back, not a new one that looks
    // alike.
    const qint64 first = registry.iconFor(QStringLiteral("png"), false).cacheKey();
    registry.iconFor(QString(), false);
    registry.iconFor(QStringLiteral("qqqq"), false);
    EXPECT_EQ(registry.iconFor(QStringLiteral("png"), false).cacheKey(), first);
    registry.iconFor(QStringLiteral("zip"), true);
    registry.iconFor(QStringLiteral("txt"), true);  // every folder shares one entry
    EXPECT_EQ(registry.cachedIconCount(), 4);        // png, "", qqqq, /folder
}

int main(int argc, char** argv)
{
    // Lets the tests run without a display, yet respects a platform chosen in the environment. It
    // must come before the QApplication, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before `app`, so it is in place when the application starts and is destroyed after
    // it.
    const corvale::test::RuntimeFolder runtime;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
