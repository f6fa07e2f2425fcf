#pragma once

#include <QAbstractButton>

namespace corvale {

// A borderless text button drawn as a link (the link colour, small system font at medium
// weight unless given another font) with the pointing-hand cursor over it.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvale
