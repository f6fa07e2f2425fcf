/*
 * Recolours single-colour artwork while drawing and finds that artwork by name. Rendering goes
 * through pixmap(), which rasterises the shape and replaces its colour; paint() first fits the
 * artwork's proportions into the rectangle and then requests a pixmap at the device's pixel ratio.
 * tinted() wraps a copy in an icon engine that calls back into these two methods, so users of the
 * QIcon get the same rendering. Copies share one stored measurement of the proportions.
 */
#include "Platform/Gui/TemplateIcon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

#include <cmath>

namespace corvale {

namespace {

// Lets a tinted TemplateIcon travel as a QIcon and still be drawn at whatever size and
// pixel ratio the consumer asks for.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(TemplateIcon icon, QColor tint) : icon_(std::move(icon)), tint_(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor tint = tint_;
        // Disabled icons keep their hue at half the tint's own opacity: alpha 0.5 becomes 0.25.
        if (mode == QIcon::Disabled)
            tint.setAlphaF(tint.alphaF() * 0.5f);
        icon_.paint(*painter, rect, tint);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QColor tint = tint_;
        if (mode == QIcon::Disabled)
            tint.setAlphaF(tint.alphaF() * 0.5f);
        return icon_.pixmap(size, scale, tint);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copied TemplateIcon shares the stored proportions, so a clone need not measure again.
    QIconEngine* clone() const override { return new TintedIconEngine(icon_, tint_); }
    QString key() const override { return QStringLiteral("corvale-tinted"); }
    bool isNull() override { return icon_.isNull(); }

private:
    TemplateIcon icon_;
    QColor tint_;
};

}  // namespace

QPixmap TemplateIcon::pixmap(const QSizeF& size, qreal devicePixelRatio, const QColor& tint) const
{
    // A ratio of zero or less counts as 1. Sizes round up so that no partial pixel is lost: 10.5 ×
    // 7 at ratio 1.5 gives 16 × 11 pixels.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    if (isNull() || pixels.isEmpty())
        return QPixmap();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would otherwise show up as coverage.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved from below.
        QPainter painter(&image);
        const QPixmap shape = shape_.pixmap(pixels, 1.0);
        painter.drawPixmap(QRect(QPoint(), pixels), shape);
        // Keep the shape's coverage, replace its colour: what makes artwork a template.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The tint's alpha multiplies the coverage: a half-covered pixel under a tint of alpha 0.5
        // ends at 0.25.
        painter.fillRect(image.rect(), tint);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(ratio);
    return result;
}

QSizeF TemplateIcon::naturalSize() const
{
    // Large enough that the proportions are exact to well under a pixel at any size drawn,
    // small enough that measuring is cheap.
    constexpr int probe = 256;
    // Only the ratio counts, so 256 × 128 stands for any 2:1 shape. Writing through the shared
    // pointer lets this const method store the answer for all copies.
    if (!proportions_->has_value())
        *proportions_ = QSizeF(shape_.actualSize(QSize(probe, probe)));
    return **proportions_;
}

void TemplateIcon::paint(QPainter& painter, const QRectF& rect, const QColor& tint) const
{
    if (isNull() || rect.isEmpty())
        return;
    // Fit the artwork's own proportions into the rectangle.
    QSizeF natural = naturalSize();
    // An empty measurement has no ratio to keep, so the artwork then fills the whole rectangle.
    if (natural.isEmpty())
        natural = rect.size();
    // A 2:1 shape in a 16 × 16 rectangle becomes 16 × 8, and centring leaves 4 above and below it.
    const QSizeF fitted = natural.scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The null source rectangle stands for the whole pixmap.
    painter.drawPixmap(target, pixmap(fitted, ratio, tint), QRectF());
}

QIcon TemplateIcon::tinted(const QColor& tint) const
{
    if (isNull())
        return QIcon();
    // The QIcon takes ownership of the engine, and the engine holds its own copy of this icon, so
    // the result may outlive this object.
    return QIcon(new TintedIconEngine(*this, tint));
}

std::optional<TemplateIcon> templateIcon(const QString& name)
{
    const QString path = templateResourcePrefix + name + QStringLiteral(".svg");
    // Checking first reports a missing resource as nullopt, without relying on what QIcon makes of
    // a bad path.
    if (name.isEmpty() || !QFile::exists(path))
        return std::nullopt;
    return TemplateIcon(QIcon(path));
}

QString themeNameForSymbol(const QString& symbolName)
{
    // A name not listed here yields an empty string, which sends symbolIcon() straight to our own
    // artwork.
    static const QHash<QString, QString> names{
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("chevron.up"), QStringLiteral("pan-up-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-show-right-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
    };
    return names.value(symbolName);
}

TemplateIcon symbolIcon(const QString& symbolName)
{
    // "folder" tries the theme's "folder-symbolic" and then ":/corvale/symbols/folder.svg";
    // "square.stack.3d.up" has no theme name and goes directly to the resource.
    const QString themeName = themeNameForSymbol(symbolName);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return TemplateIcon(QIcon::fromTheme(themeName));
    const QString ours = templateResourcePrefix + QStringLiteral("symbols/") + symbolName + QStringLiteral(".svg");
    if (QFile::exists(ours))
        return TemplateIcon(QIcon(ours));
    return TemplateIcon();
}

}  // namespace corvale
