#pragma once

#include "Platform/Gui/TemplateIcon.h"

#include <QAbstractButton>

namespace corvale {

// The small "sidebar" button that opens the picture pane: 26 × 20, never focused, a rounded
// dark fill and the label colour while on, clear and secondary while off.
class PreviewToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PreviewToggleButton(QWidget* parent = nullptr);

    bool isOn() const { return isOn_; }
    void setOn(bool on);

    QColor tintColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isOn_ = false;
    TemplateIcon symbol_;
};

}  // namespace corvale
