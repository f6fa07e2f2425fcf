#pragma once

#include <QWidget>

namespace corvale {

// The rounded box behind the information window's status: the quaternary label colour at
// a low alpha, resolved while painting so that it follows the scheme.
class StatusBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;
    static constexpr qreal cornerRadius = 10;

    explicit StatusBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvale
