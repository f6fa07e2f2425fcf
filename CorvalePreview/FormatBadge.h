#pragma once

#include <QAbstractButton>
#include <QFont>

namespace corvale {

// The outlined format name ("ZIP", "TAR.GZ") at the start of the path bar; clicking it is
// handled by whoever connects to clicked().
class FormatBadge : public QAbstractButton {
    Q_OBJECT
public:
    explicit FormatBadge(QWidget* parent = nullptr);

    QString badgeText() const { return text(); }
    // Repaints and recomputes the natural size.
    void setBadgeText(const QString& text);

    QFont labelFont() const { return labelFont_; }
    double kern() const { return kern_; }
    double borderWidth() const { return borderWidth_; }
    // Extra spacing after each character but the last; none for a single character.
    static QList<double> kerning(const QString& text, double kern);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double labelWidth() const;

    QFont labelFont_;
    double kern_ = 1.1;
    double borderWidth_ = 1.5;
};

}  // namespace corvale
