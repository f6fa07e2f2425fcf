#pragma once

#include "Platform/Gui/Colors.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QAbstractButton>

namespace corvale {

// A small icon button whose symbol is tertiary and turns secondary under the pointer, also
// in a window that is not active.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);

    // The symbol (see symbolIcon) drawn at `pointSize` layout points.
    void setSymbol(const QString& symbolName, double pointSize);
    QString symbolName() const { return symbolName_; }
    bool isHovered() const { return hovered_; }
    Colors::Role tintRole() const { return hovered_ ? Colors::Role::secondaryLabel : Colors::Role::tertiaryLabel; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbolName_;
    TemplateIcon symbol_;
    double pointSize_ = 10;
    bool hovered_ = false;
};

}  // namespace corvale
