#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace corvale {

// Single-colour artwork whose shape comes from an SVG (ours, or a symbolic theme icon) and
// whose colour is chosen when it is drawn — the way a template image takes the colour of
// its context. Cheap to copy.
class TemplateIcon {
public:
    TemplateIcon() = default;
    explicit TemplateIcon(QIcon shape) : shape_(std::move(shape)) {}

    bool isNull() const { return shape_.isNull(); }
    const QIcon& shape() const { return shape_; }

    // The shape filled with `tint`, rendered for a device pixel ratio.
    QPixmap pixmap(const QSizeF& size, qreal devicePixelRatio, const QColor& tint) const;
    // Draws the shape centred in `rect`, keeping its aspect ratio.
    void paint(QPainter& painter, const QRectF& rect, const QColor& tint) const;
    // A QIcon that paints the shape in `tint` at every size (for APIs that want a QIcon).
    QIcon tinted(const QColor& tint) const;

private:
    QSizeF naturalSize() const;

    QIcon shape_;
    // Asking an SVG icon for its size renders it, which cost milliseconds on every paint; the
    // answer is kept, and shared by the copies.
    std::shared_ptr<std::optional<QSizeF>> proportions_ = std::make_shared<std::optional<QSizeF>>();
};

// Resource folder of our artwork.
inline const QString templateResourcePrefix = QStringLiteral(":/corvale/");

// Our SVG artwork of that name (":/corvale/<name>.svg"); none when the resource is missing.
std::optional<TemplateIcon> templateIcon(const QString& name);

// A system symbol by its symbol name ("chevron.left", "lock.fill", "xmark", "sidebar.right",
// "square.stack.3d.up", …): the icon theme's symbolic icon of the same meaning, or our own
// ":/corvale/symbols/<name>.svg". Null when neither exists.
TemplateIcon symbolIcon(const QString& symbolName);
// The freedesktop icon name standing in for a symbol name; empty when there is none.
QString themeNameForSymbol(const QString& symbolName);

}  // namespace corvale
