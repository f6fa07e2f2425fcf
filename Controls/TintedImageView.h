#pragma once

#include "Platform/Gui/Colors.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QWidget>

namespace corvale {

// An image view for template artwork and symbols (the lock, the path separator, the error
// icon): it draws its TemplateIcon centred at a fixed size in a system colour resolved at
// paint time, so it follows the desktop's scheme without further calls. A null icon draws
// nothing but keeps the size.
class TintedImageView : public QWidget {
    Q_OBJECT
public:
    explicit TintedImageView(QWidget* parent = nullptr);
    TintedImageView(const TemplateIcon& icon, QSize size, Colors::Role tint, QWidget* parent = nullptr);

    void setIcon(const TemplateIcon& icon);
    const TemplateIcon& icon() const { return icon_; }
    void setTint(Colors::Role tint);
    Colors::Role tint() const { return tint_; }
    // The artwork's size; the widget's own size hint.
    void setImageSize(QSize size);
    QSize imageSize() const { return imageSize_; }

    QSize sizeHint() const override { return imageSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TemplateIcon icon_;
    QSize imageSize_{16, 16};
    Colors::Role tint_ = Colors::Role::secondaryLabel;
};

}  // namespace corvale
