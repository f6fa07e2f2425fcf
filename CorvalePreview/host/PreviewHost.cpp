#include "CorvalePreview/host/PreviewHost.h"

#include "CorvalePreview/QuickLookPreviewing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace corvale {

PreviewHost::PreviewHost(QuickLookPreviewing* controller, QStringList files, QWidget* parent)
    : QWidget(parent), controller_(controller), files_(std::move(files))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = controller_->previewView();
    view->setParent(this);
    layout->addWidget(view);
    resize(windowSize);
    // Keys are looked at before any widget of the window gets them, as the system's preview
    // panel keeps the arrows for itself.
    qApp->installEventFilter(this);
}

void PreviewHost::showFile(int index)
{
    if (index < 0 || index >= files_.size() || index == current_)
        return;
    if (current_ >= 0)
        controller_->viewWillDisappear();
    current_ = index;
    updateTitle();
    const QString path = QFileInfo(files_[index]).absoluteFilePath();
    controller_->preparePreviewOfFileAtURL(QUrl::fromLocalFile(path), [](const std::optional<QString>&) {});
}

void PreviewHost::updateTitle()
{
    QString title = QFileInfo(files_[current_]).fileName();
    if (files_.size() > 1)
        title += QStringLiteral(" (%1/%2)").arg(current_ + 1).arg(files_.size());
    setWindowTitle(title);
}

bool PreviewHost::handleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (files_.size() < 2)
            return false;
        showFile((current_ + files_.size() - 1) % files_.size());
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (files_.size() < 2)
            return false;
        showFile((current_ + 1) % files_.size());
        return true;
    default:
        return false;
    }
}

bool PreviewHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    return handleKey(key);
}

void PreviewHost::closeEvent(QCloseEvent* event)
{
    if (!disappeared_) {
        disappeared_ = true;
        controller_->viewWillDisappear();
    }
    event->accept();
}

}  // namespace corvale
