/*
 * Shows a progress panel that closes on request of the program alone: closeEvent() turns down
 * every close until finish() has set the flag.
 */
#include "Corvale/ProgressWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace corvale {

ProgressWindow::ProgressWindow(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , text_(text)
    , label_(new QLabel(this))
    , bar_(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Corvale"));
    setFixedSize(contentSize);
    label_->setFixedWidth(contentWidth);
    // The shortened text differs from the original only when it did not fit in 320 pixels; the
    // tooltip then gives it in full.
    label_->setText(label_->fontMetrics().elidedText(text, Qt::ElideMiddle, contentWidth));
    if (label_->text() != text)
        label_->setToolTip(text);
    bar_->setFixedWidth(contentWidth);
    bar_->setRange(0, 0);  // indeterminate: the tools tell nothing of how far they are
    bar_->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    layout->addWidget(label_, 0, Qt::AlignLeft);
    layout->addWidget(bar_, 0, Qt::AlignLeft);
    layout->addStretch();
}

void ProgressWindow::present()
{
    // On an available area of 1920 by 1080 from the origin, the centre (959, 539) less the panel's
    // own (179, 44) puts it at (780, 495).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void ProgressWindow::finish()
{
    // Set first, because close() calls closeEvent() before it returns.
    finishing_ = true;
    close();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    if (finishing_)
        event->accept();
    else
        event->ignore();
}

}  // namespace corvale
