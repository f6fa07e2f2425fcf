#pragma once

#include "Platform/Gui/Colors.h"

#include <QColor>
#include <QLabel>

namespace corvale {

// A plain-text label whose colour is a system colour role, resolved again whenever the
// palette changes (light and dark schemes), or a fixed colour until the next setRole.
class RoleLabel : public QLabel {
    Q_OBJECT
public:
    RoleLabel(const QString& text, const QFont& font, Colors::Role role, QWidget* parent = nullptr);

    void setRole(Colors::Role role);
    Colors::Role role() const { return role_; }
    void setFixedColor(const QColor& color);
    // The colour the text is drawn in now.
    QColor textColor() const { return palette().color(QPalette::WindowText); }

    // A one-line label that is too narrow ends its text in "…" (at the tail, for
    // Qt::ElideRight) instead of cutting a letter; it may then shrink to nothing.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elide_; }
    // The text as it is drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    bool elides() const;

    Colors::Role role_;
    QColor fixed_;
    bool applying_ = false;
    Qt::TextElideMode elide_ = Qt::ElideNone;
};

}  // namespace corvale
