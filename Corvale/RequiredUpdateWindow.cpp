#include "Corvale/RequiredUpdateWindow.h"

#include "Controls/Artwork.h"
#include "Controls/LinkButton.h"
#include "Controls/ProminentButton.h"
#include "Controls/RoleLabel.h"
#include "Corvale/AppText.h"
#include "Corvale/ReleaseNotesBox.h"
#include "Platform/Core/DisplayVersion.h"
#include "Platform/Core/ForeignText.h"
#include "Platform/Gui/Fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvale {

namespace {

// A large push button's height; its title is in the system font.
constexpr int largeButtonHeight = 28;

// Asks for `size` logical pixels at the screen's ratio: 72 at ratio 2 allows a pixmap of 144 by
// 144 device pixels, which stays sharp and still fills a 72-pixel label.
QPixmap applicationIcon(int size, qreal ratio)
{
    ensureArtwork();
    QIcon icon(QStringLiteral(":/corvale/Corvale.svg"));
    if (icon.isNull())
        icon = QApplication::windowIcon();
    QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
    return pixmap;
}

// The fixed width goes with the word wrap: a wrapped text's height depends on its width, so
// pinning one gives the layout a definite value for the other.
RoleLabel* wrappingLabel(const QString& text, const QFont& font, Colors::Role role, int width, QWidget* parent)
{
    auto* label = new RoleLabel(text, font, role, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFixedWidth(width);
    return label;
}

}  // namespace

RequiredUpdateWindow::RequiredUpdateWindow(const UpdateGate::Required& required, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(AppText::tr("Update required"));
    auto* container = new QVBoxLayout(this);
    container->setContentsMargins(32, 40, 32, 28);
    stack_ = new QVBoxLayout;
    stack_->setSpacing(0);
    container->addLayout(stack_);

    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setPixmap(applicationIcon(iconSize, devicePixelRatioF()));
    stack_->addWidget(icon_, 0, Qt::AlignHCenter);
    stack_->addSpacing(10);

    title_ = new RoleLabel(AppText::tr("Update required"), Fonts::sized(17, QFont::DemiBold), Colors::Role::label, this);
    stack_->addWidget(title_, 0, Qt::AlignHCenter);
    stack_->addSpacing(6);

    // The version comes from the server: a name too long for a line is shortened in its
    // middle, since a wrapping label cannot break a word and would cut it at both edges; and
    // it is isolated, so that its direction controls cannot reorder our sentence.
    const QFont explanationFont = Fonts::sized(13);
    const QString fullVersion = ForeignText::isolated(displayVersion(required.latestVersion, required.latestBuild));
    const QString version = QFontMetrics(explanationFont).elidedText(fullVersion, Qt::ElideMiddle, stackWidth);
    explanation_ = wrappingLabel(
        AppText::tr("This version has an important problem, fixed in an update. To keep using Corvale, install version %1.")
            .arg(version),
        explanationFont, Colors::Role::secondaryLabel, stackWidth, this);
    if (version != fullVersion)
        explanation_->setToolTip(fullVersion);
    stack_->addWidget(explanation_, 0, Qt::AlignHCenter);
    stack_->addSpacing(16);

    if (!required.releases.isEmpty()) {
        notesBox_ = new ReleaseNotesBox(required.releases, this);
        stack_->addWidget(notesBox_, 0, Qt::AlignHCenter);
        stack_->addSpacing(16);
    }

    stack_->addWidget(buildButtons(), 0, Qt::AlignHCenter);
    if (required.download) {
        stack_->addSpacing(20);
        stack_->addWidget(buildDownload(), 0, Qt::AlignHCenter);
    }

    updateButton_->setFocus();
    fitToContent();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* RequiredUpdateWindow::buildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    quitButton_ = new QPushButton(AppText::tr("Quit"), row);
    quitButton_->setFont(Fonts::sized(13));
    quitButton_->setFixedHeight(largeButtonHeight);
    quitButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitButton_, &QPushButton::clicked, this, &RequiredUpdateWindow::quitClicked);

    updateButton_ = new ProminentButton(AppText::tr("Update"), row);
    updateButton_->setFont(Fonts::sized(13));
    updateButton_->setFixedHeight(largeButtonHeight);
    updateButton_->setMinimumWidth(quitButton_->sizeHint().width());
    connect(updateButton_, &QPushButton::clicked, this, &RequiredUpdateWindow::updateClicked);
    // The default button: Return and Enter press it wherever the focus is.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, updateButton_, &QPushButton::click);
    }

    layout->addWidget(quitButton_);
    layout->addWidget(updateButton_);
    return row;
}

QWidget* RequiredUpdateWindow::buildDownload()
{
    auto* download = new QWidget(this);
    auto* layout = new QVBoxLayout(download);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    downloadLink_ = new LinkButton(AppText::tr("Download the update from the website"), download);
    downloadLink_->setFont(Fonts::smallSystemFont());
    downloadLink_->setFocusPolicy(Qt::NoFocus);
    connect(downloadLink_, &LinkButton::clicked, this, &RequiredUpdateWindow::downloadClicked);

    // The original told people to drag the program into the Applications folder; here the
    // download is a package or a bundle that takes this copy's place.
    downloadHint_ = wrappingLabel(AppText::tr("Open the downloaded file and install it in place of this version."),
                                  Fonts::smallSystemFont(), Colors::Role::secondaryLabel, stackWidth, download);
    downloadHint_->hide();

    layout->addWidget(downloadLink_, 0, Qt::AlignHCenter);
    layout->addWidget(downloadHint_, 0, Qt::AlignHCenter);
    return download;
}

void RequiredUpdateWindow::fitToContent()
{
    QLayout* content = layout();
    // Cached sizes are dropped and the layout redone at once, without waiting for the event loop,
    // so a row shown just before the call is counted. The width comes first because wrapped text
    // sets the height from it: the 460 of the explanation and two margins of 32 make at least 524.
    content->invalidate();
    content->activate();
    const int width = content->sizeHint().width();
    const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(width) : content->sizeHint().height();
    // Fixed: the window has no resize control.
    setFixedSize(width, height);
}

void RequiredUpdateWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close keys, or the application closing its windows as it quits:
    // this window goes only with the application, so closing it is quitting. The close is
    // not refused, which would leave a quitting application unable to end.
    QWidget::closeEvent(event);
    // This can follow a "Quit" press that led to the close, so receivers must accept the signal
    // twice.
    emit quitClicked();
}

void RequiredUpdateWindow::showDownloadHint()
{
    if (!downloadHint_ || !downloadHint_->isHidden())
        return;
    downloadHint_->show();
    fitToContent();
}

}  // namespace corvale
