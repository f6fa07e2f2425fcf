#include "CorvalePreview/host/PreviewHost.h"

#include "CorvalePreview/QuickLookPreviewing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace corvale {

namespace {

QLabel* messageLabel(int pixelSize, QFont::Weight weight, qreal alpha)
{
    auto* label = new QLabel;
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // showMessage() measures the height of the wrapped text against this width.
    label->setFixedWidth(420);
    QPalette palette = label->palette();
    QColor text = palette.color(QPalette::WindowText);
    text.setAlphaF(alpha);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    return label;
}

}  // namespace

PreviewHost::PreviewHost(QuickLookPreviewing* controller, QStringList files, QWidget* parent, ArrowKeys arrowKeys)
    : QWidget(parent), controller_(controller), files_(std::move(files)), arrowKeys_(arrowKeys)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = controller_->previewView();
    view_->setParent(this);
    layout->addWidget(view_);

    messageView_ = new QWidget(this);
    auto* message = new QVBoxLayout(messageView_);
    messageTitle_ = messageLabel(15, QFont::DemiBold, 1.0);
    messageDetail_ = messageLabel(11, QFont::Normal, 0.5);
    messageTitle_->setObjectName(QStringLiteral("messageTitle"));
    messageDetail_->setObjectName(QStringLiteral("messageDetail"));
    message->addStretch();
    message->addWidget(messageTitle_, 0, Qt::AlignHCenter);
    message->addSpacing(6);
    message->addWidget(messageDetail_, 0, Qt::AlignHCenter);
    message->addStretch();
    messageView_->hide();
    layout->addWidget(messageView_);

    // Only dialogs are transient for another window on X11: opened for a file manager, the
    // preview is a dialog of the file manager's window, above it and placed over it.
    if (arrowKeys_ == ArrowKeys::reportToCaller)
        setWindowFlag(Qt::Dialog);
    // A large text setting makes device-independent pixels larger: at 192 dpi the preview's
    // size is 1640 × 1040 pixels, more than a 1400 × 900 screen has, and "Decompress To…" and
    // the footer would open off-screen. The layout holds down to its minimum size.
    const QScreen* shownOn = screen();
    const QSize available = shownOn ? shownOn->availableGeometry().size() : windowSize;
    resize(fittedSize(windowSize, available, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)));
    // Keys are looked at before any widget of the window gets them, as the system's preview
    // panel keeps the arrows for itself.
    qApp->installEventFilter(this);
}

QSize PreviewHost::fittedSize(QSize wanted, QSize available, int titleBarHeight)
{
    if (available.isEmpty())
        return wanted;
    const QSize room(available.width(), std::max(0, available.height() - titleBarHeight));
    return wanted.boundedTo(room);
}

PreviewHost::~PreviewHost()
{
    // The caller's window is not ours: only our link to it goes.
    if (QWindow* own = windowHandle())
        own->setTransientParent(nullptr);
}

void PreviewHost::showFile(int index)
{
    // The current file is loaded again if its preview has ended, for example after the window was
    // closed.
    if (index < 0 || index >= files_.size() || (index == current_ && previewShown_))
        return;
    current_ = index;
    previewPath(files_[index]);
}

void PreviewHost::showArchive(const QString& path)
{
    if (previewShown_ && files_.size() == 1 && files_.front() == path)
        return;
    files_ = {path};
    current_ = 0;
    previewPath(path);
}

void PreviewHost::previewPath(const QString& path)
{
    // The old preview has to end before the controller is given the next file, since the same
    // controller serves both.
    endShownPreview();
    messageView_->hide();
    view_->show();
    updateTitle();
    // A file URL has no working directory to be resolved against, so a relative path is completed
    // first.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    controller_->preparePreviewOfFileAtURL(QUrl::fromLocalFile(absolute), [](const std::optional<QString>&) {});
    previewShown_ = true;
}

void PreviewHost::showMessage(const QString& title, const QString& detail)
{
    endShownPreview();
    // With the list empty, showFile() rejects any index and the arrows have nothing to step
    // through.
    files_.clear();
    current_ = -1;
    view_->hide();
    // A label placed by alignment gets no height for its width from the layout: wrapped text
    // is measured here.
    for (auto [label, text] : {std::pair{messageTitle_, title}, std::pair{messageDetail_, detail}}) {
        label->setText(text);
        label->setFixedHeight(label->heightForWidth(label->width()));
    }
    messageView_->show();
    setWindowTitle(title);
}

// isHidden() reads the widget's own state, so the answer is right even while the window is not on
// screen.
bool PreviewHost::showsMessage() const { return !messageView_->isHidden(); }

void PreviewHost::endShownPreview()
{
    if (!previewShown_)
        return;
    // Cleared before the call, so that coming back here from within the controller does not end
    // the preview twice.
    previewShown_ = false;
    controller_->viewWillDisappear();
}

void PreviewHost::updateTitle()
{
    QString title = QFileInfo(files_[current_]).fileName();
    // The second of five files gets " (2/5)". The numbers are filled in before the text is
    // appended, so a "%1" in a file name is left alone.
    if (files_.size() > 1)
        title += QStringLiteral(" (%1/%2)").arg(current_ + 1).arg(files_.size());
    setWindowTitle(title);
}

void PreviewHost::setCallerWindow(std::optional<WId> caller)
{
    if (caller == callerId_)
        return;
    // Remembered even if no link can be made below, so that the same caller coming again returns
    // early.
    callerId_ = caller;
    QWindow* own = windowHandle();
    // The link is cut before caller_ is released, so that the window does not keep pointing at an
    // object that is gone.
    if (own)
        own->setTransientParent(nullptr);
    caller_.reset();
    // Only X11 hands out windows of other programs. The window manager places a dialog over
    // the window it belongs to; on Wayland the compositor places us as it likes.
    if (!caller || !*caller || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    caller_.reset(QWindow::fromWinId(*caller));
    if (!caller_)
        return;
    // Asking for the id creates the native window; before the first show windowHandle() would
    // otherwise be null.
    winId();
    if ((own = windowHandle()))
        own->setTransientParent(caller_.get());
}

void PreviewHost::present()
{
    show();
    raise();
    activateWindow();
}

// Returns whether the key was used. When the caller steps, files_ stays as it is and the key
// counts as used.
bool PreviewHost::moveSelection(int step, Direction direction)
{
    if (arrowKeys_ == ArrowKeys::reportToCaller) {
        emit selectionMoveRequested(direction);
        return true;
    }
    if (files_.size() < 2)
        return false;
    // Adding the size keeps the sum from going negative: of three files, one step back from index
    // 0 gives (0 + 3 - 1) % 3 = 2, and one step on from 2 gives 0.
    showFile((current_ + files_.size() + step) % files_.size());
    return true;
}

bool PreviewHost::handleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (controller_ && controller_->cancelCurrentWork())
            return true;
        close();
        return true;
    case Qt::Key_Space:
        close();
        return true;
    case Qt::Key_Left:
        return moveSelection(-1, Direction::left);
    case Qt::Key_Up:
        return moveSelection(-1, Direction::up);
    case Qt::Key_Right:
        return moveSelection(1, Direction::right);
    case Qt::Key_Down:
        return moveSelection(1, Direction::down);
    default:
        return false;
    }
}

bool PreviewHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // The filter sees the whole application, including other windows and QWindow objects. Only
    // keys meant for a widget inside this window are handled.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt sends this event ahead of the key press itself. Acting on both would move two files for
    // one press.
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    return handleKey(key);
}

void PreviewHost::closeEvent(QCloseEvent* event)
{
    // The preview ends before closed() is emitted. files_ and current_ are kept, so the same file
    // can be shown again.
    endShownPreview();
    event->accept();
    emit closed();
}

}  // namespace corvale
