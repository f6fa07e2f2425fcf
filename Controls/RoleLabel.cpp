#include "Controls/RoleLabel.h"

#include <QEvent>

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
    fixed_ = QColor();
    applyColor();
}

void RoleLabel::setFixedColor(const QColor& color)
{
    fixed_ = color;
    applyColor();
}

void RoleLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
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
