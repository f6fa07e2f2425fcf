#pragma once

#include <QAbstractButton>

namespace corvale {

// The toolbar's text button: a borderless capsule whose faint fill darkens (light scheme)
// or brightens (dark scheme) while pressed. 24 points high, title width + 24 wide.
class CapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CapsuleButton(const QString& title = QString(), QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The fill for the current scheme and pressed state.
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The ring shows only for focus that came from the keyboard, as on other desktops.
    bool keyboardFocus_ = false;
};

}  // namespace corvale
