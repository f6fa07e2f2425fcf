#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace corvale {

// The small panel in front while an extraction works: the text, shortened in its middle so
// that the start and the extension of a long name stay, above an indeterminate bar. It has
// no close button and cannot be closed by the user; the run closes it. It is 360 × 90 at
// the standard text size and grows with a larger one.
class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{360, 90};
    static constexpr int contentWidth = 320;

    explicit ProgressWindow(const QString& text, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }
    const QString& text() const { return text_; }

    // Centred and in front.
    void present();
    void finish();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString text_;
    QLabel* label_;
    QProgressBar* bar_;
    bool finishing_ = false;
};

}  // namespace corvale
