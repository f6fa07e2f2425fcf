#pragma once

#include "Corvale/UpdateGate.h"

#include <QWidget>

class QTextEdit;

namespace corvale {

// The rounded box of release notes: selectable text on a faint fill, as tall as the notes
// need between 44 and 260 points, scrolling beyond.
class ReleaseNotesBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxWidth = 460;
    static constexpr int minimumHeight = 44;
    static constexpr int maximumHeight = 260;
    static constexpr int horizontalInset = 10;
    static constexpr int verticalInset = 12;
    static constexpr double cornerRadius = 10;
    static constexpr double fillAlpha = 0.12;

    explicit ReleaseNotesBox(const QList<UpdateGate::Release>& releases, QWidget* parent = nullptr);

    QTextEdit* textView() const { return textView_; }
    // The notes' height laid out at the box's width, insets included, before the limits.
    int contentHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    QList<UpdateGate::Release> releases_;
    QTextEdit* textView_;
};

}  // namespace corvale
