#include "Corvale/ProgressWindow.h"

#include "Corvale/WindowFit.h"
#include "Platform/Gui/Fonts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvale {

ProgressWindow::ProgressWindow(const QString& text, QWidget* parent)
    // In front of the application's other windows for as long as it shows, which is as long
    // as its run works: clicking another of them, or a second hand-off, must not bury it.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , text_(text)
    , label_(new QLabel(this))
    , bar_(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Corvale"));
    // The panel's measures are for the standard text size; a larger desktop font widens the
    // text and the bar by the same ratio, as far as the screen allows, and the height follows.
    const int width = std::min(int(std::lround(contentWidth * Fonts::scale())),
                               WindowFit::room(this).width() - (contentSize.width() - contentWidth));
    label_->setFixedWidth(width);
    label_->setText(label_->fontMetrics().elidedText(text, Qt::ElideMiddle, width));
    if (label_->text() != text)
        label_->setToolTip(text);
    bar_->setFixedWidth(width);
    bar_->setRange(0, 0);  // indeterminate: the tools tell nothing of how far they are
    bar_->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    layout->addWidget(label_, 0, Qt::AlignLeft);
    layout->addWidget(bar_, 0, Qt::AlignLeft);
    layout->addStretch();
    layout->activate();
    setFixedSize(layout->sizeHint().expandedTo(contentSize).boundedTo(WindowFit::room(this)));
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
