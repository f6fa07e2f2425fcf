/*
 * Keeps the text colour in the label's own palette and draws the text shortened when it elides.
 * Colour changes go through applyColor, which takes the fixed colour if it is valid and otherwise
 * resolves the role against the parent's palette.
 */
#include "Controls/RoleLabel.h"

#include <QEvent>
#include <QPainter>

namespace corvale {

RoleLabel::RoleLabel(const QString& text, const QFont& font, Colors::Role role, QWidget* parent)
    : QLabel(text, parent), role_(role)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyColor();
}

void RoleLabel::setRole(Colors::Role role)
{
    role_ = role;
    // A valid fixed colour would win over the new role in applyColor.
    fixed_ = QColor();
    applyColor();
}

void RoleLabel::setFixedColor(const QColor& color)
{
    // An invalid colour brings the role's colour back.
    fixed_ = color;
    applyColor();
}

void RoleLabel::setElideMode(Qt::TextElideMode mode)
{
    elide_ = mode;
    // The minimum width depends on the mode, so layouts have to ask for it again.
    updateGeometry();
    update();
}

// A label that wraps its words never elides, whatever the mode.
bool RoleLabel::elides() const { return elide_ != Qt::ElideNone && !wordWrap(); }

QString RoleLabel::shownText() const
{
    if (!elides())
        return text();
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

QSize RoleLabel::minimumSizeHint() const
{
    const QSize inherited = QLabel::minimumSizeHint();
    return elides() ? QSize(0, inherited.height()) : inherited;
}

void RoleLabel::paintEvent(QPaintEvent* event)
{
    if (!elides()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

void RoleLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // setPalette in applyColor sends this same event; without the flag the two would call each
    // other without end.
    if (event->type() == QEvent::PaletteChange && !applying_)
        applyColor();
}

void RoleLabel::applyColor()
{
    // The role is taken from the surroundings' palette: our own palette carries the colour
    // we set last, not the scheme's.
    const QPalette surroundings = parentWidget() ? parentWidget()->palette() : palette();
    QPalette own = palette();
    own.setColor(QPalette::WindowText, fixed_.isValid() ? fixed_ : Colors::color(role_, surroundings));
    applying_ = true;
    setPalette(own);
    applying_ = false;
}

}  // namespace corvale
