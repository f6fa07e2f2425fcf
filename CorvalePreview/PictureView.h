#pragma once

#include "Platform/Gui/TemplateIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace corvale {

// The pane's image well: a decoded picture, a file icon or a tinted symbol, drawn centred and
// scaled proportionally down only, never up.
class PictureView : public QWidget {
public:
    enum class Content { none, picture, icon, symbol };

    explicit PictureView(QWidget* parent = nullptr);

    // A picture shows at its own pixel size in layout points, as far as the pane allows.
    void setPicture(QImage picture);
    void setIcon(QIcon icon, QSize size);
    // Tinted in the secondary label colour of the current palette at every paint.
    void setSymbol(TemplateIcon symbol, QSize size);
    void clear();

    Content content() const { return content_; }
    QSize naturalSize() const { return natural_; }
    // The height the content needs at `width`: its natural height, shrunk with its aspect
    // ratio when it is wider than that.
    int fittedHeight(int width) const;
    // What the view shows, rendered at its natural size (the picture itself for a picture).
    QImage image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect targetRect() const;
    const QPixmap& scaledPicture(QSize deviceSize);

    Content content_ = Content::none;
    QSize natural_;
    QImage picture_;
    QIcon icon_;
    TemplateIcon symbol_;
    QPixmap scaled_;
};

}  // namespace corvale
