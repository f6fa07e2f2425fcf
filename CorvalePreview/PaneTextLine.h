#pragma once

#include "Platform/Gui/Colors.h"

#include <QString>
#include <QWidget>

namespace corvale {

// One line of text that shortens itself with an ellipsis instead of growing the
// pane: file names lose their middle (so the extension stays), detail lines their end.
class PaneTextLine : public QWidget {
public:
    PaneTextLine(Qt::TextElideMode elideMode, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The colour is resolved from the palette at paint time, so it follows a scheme change.
    void setRole(Colors::Role role)
    {
        role_ = role;
        update();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::TextElideMode elideMode_;
    Qt::Alignment alignment_;
    Colors::Role role_ = Colors::Role::label;
};

}  // namespace corvale
