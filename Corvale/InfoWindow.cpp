#include "Corvale/InfoWindow.h"

#include "Controls/Artwork.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/TintedImageView.h"
#include "Corvale/AppText.h"
#include "Corvale/StatusBox.h"
#include "Corvale/WindowFit.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvale {

namespace {

constexpr int textWidth = 380;
constexpr int statusTextWidth = 324;
// What the window takes beside the text column: its margins, the icon and the gap after it.
constexpr int footerAllowance = 32 + 96 + 24 + 32;

// Forgets every size cached below `layout`. A layout drops only its own when asked, and the
// items of the boxes inside it keep the sizes they answered before a text changed until the
// event loop comes round to them.
void invalidateAll(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* nested = item->layout()) {
            invalidateAll(nested);
        } else if (QWidget* widget = item->widget(); widget && widget->layout()) {
            invalidateAll(widget->layout());
            widget->updateGeometry();
        }
        item->invalidate();
    }
    layout->invalidate();
}

// A wrapped label's size hint guesses a width and a height, and the layouts here, which align
// their items, give it that height whatever its real width: a larger font or a longer text
// is then clipped. At a fixed width its height is known, and given as fixed.
void fitHeight(RoleLabel* label) { label->setFixedHeight(std::max(0, label->heightForWidth(label->width()))); }

RoleLabel* wrappingLabel(const QString& text, const QFont& font, Colors::Role role, int width, QWidget* parent)
{
    auto* label = new RoleLabel(text, font, role, parent);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    fitHeight(label);
    return label;
}

QPixmap applicationIcon()
{
    ensureArtwork();
    QIcon icon(templateResourcePrefix + QStringLiteral("Corvale.svg"));
    if (icon.isNull())
        icon = QApplication::windowIcon();
    return icon.pixmap(QSize(96, 96), qApp->devicePixelRatio());
}

}  // namespace

InfoWindow::InfoWindow(const QString& versionText, const QString& supportPage, const std::function<QMenuBar*(QWidget*)>& menuBar)
{
    setWindowTitle(QStringLiteral("Corvale"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (menuBar)
        layout->setMenuBar(menuBar(this));
    // At a large desktop font the content can be taller than the screen: it then scrolls
    // under the menu, and the window never reaches past the screen's edge.
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(buildContent(versionText, supportPage));
    scroller_->viewport()->setAutoFillBackground(false);
    scroller_->widget()->setAutoFillBackground(false);
    layout->addWidget(scroller_);
}

QWidget* InfoWindow::buildContent(const QString& versionText, const QString& supportPage)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(32, 44, 32, 28);
    row->setSpacing(24);
    row->setAlignment(Qt::AlignTop);

    auto* icon = new QLabel(content);
    icon->setFixedSize(96, 96);
    icon->setPixmap(applicationIcon());
    icon->setScaledContents(true);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->setContentsMargins(0, 4, 0, 0);
    header->addWidget(new RoleLabel(QStringLiteral("Corvale"), Fonts::sized(22, QFont::Bold), Colors::Role::label, content));
    version_ = wrappingLabel(versionText, Fonts::sized(11), Colors::Role::tertiaryLabel, textWidth, content);
    header->addWidget(version_);
    column->addLayout(header);
    column->addSpacing(14);

    column->addWidget(wrappingLabel(AppText::tr("Browse archives right in the preview: open an archive with Corvale Preview from the file manager, "
                                                "open folders with a double-click, and extract everything or just the selected items."),
                                    Fonts::sized(13), Colors::Role::label, textWidth, content));
    column->addSpacing(18);

    auto* formats = new QVBoxLayout;
    formats->setSpacing(4);
    formats->addWidget(wrappingLabel(AppText::tr("Supported formats"), Fonts::sized(11, QFont::DemiBold), Colors::Role::secondaryLabel, textWidth, content));
    formats->addWidget(wrappingLabel(QStringLiteral("ZIP · 7Z · RAR · TAR · TAR.GZ · TAR.BZ2 · TAR.XZ · TAR.Z · ISO · CPIO · XAR · CAB · GZ · BZ2 · XZ"),
                                     Fonts::sized(12), Colors::Role::secondaryLabel, textWidth, content));
    column->addLayout(formats);
    column->addSpacing(18);

    column->addWidget(buildStatusBox());
    column->addSpacing(22);

    footer_ = new CreditFooter(content);
    footer_->supportLink()->setFocusPolicy(Qt::NoFocus);
    footer_->supportLink()->setToolTip(supportPage);
    connect(footer_->supportLink(), &QAbstractButton::clicked, this, &InfoWindow::supportClicked);
    // The credit line is one line: the column widens for it rather than cut its end, unless
    // the screen is too narrow for it at a large font.
    footer_->setMinimumWidth(std::min(footer_->sizeHint().width(), WindowFit::room(nullptr).width() - footerAllowance));
    column->addWidget(footer_, 0, Qt::AlignLeft);

    row->addLayout(column);
    return content;
}

QWidget* InfoWindow::buildStatusBox()
{
    auto* box = new StatusBox;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    statusIcon_ = new TintedImageView(box);
    statusIcon_->setImageSize(QSize(20, 20));
    row->addWidget(statusIcon_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    statusTitle_ = new RoleLabel(QString(), Fonts::sized(13, QFont::DemiBold), Colors::Role::label, box);
    statusText_ = wrappingLabel(QString(), Fonts::sized(12), Colors::Role::secondaryLabel, statusTextWidth, box);
    texts->addWidget(statusTitle_);
    texts->addSpacing(4);
    texts->addWidget(statusText_);
    texts->addSpacing(12);
    settingsButton_ = new QPushButton(AppText::tr("Register Again"), box);
    settingsButton_->setFocusPolicy(Qt::NoFocus);
    connect(settingsButton_, &QPushButton::clicked, this, &InfoWindow::registerAgainClicked);
    texts->addWidget(settingsButton_, 0, Qt::AlignLeft);
    row->addLayout(texts);
    row->addStretch();
    return box;
}

void InfoWindow::showStatus(const Status& status)
{
    statusIcon_->setIcon(symbolIcon(status.symbol));
    statusIcon_->setTint(status.ready ? Colors::Role::systemGreen : Colors::Role::systemOrange);
    statusTitle_->setText(status.title);
    statusText_->setText(status.text);
    fitHeight(statusText_);
    fitToContent();
}

void InfoWindow::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void InfoWindow::fitToContent()
{
    // The window is as large as its content, which a longer status text makes taller; what
    // the screen has no room for scrolls.
    // Measured as the style will draw it: before it is polished, a widget's size hint is not
    // the one it will have on screen.
    ensurePolished();
    QWidget* content = scroller_->widget();
    invalidateAll(content->layout());
    content->layout()->activate();
    const QSize room = WindowFit::room(this);
    const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
    QSize size = content->sizeHint() + QSize(0, menuHeight);
    if (size.height() > room.height())
        size.rwidth() += scroller_->verticalScrollBar()->sizeHint().width();
    setFixedSize(size.boundedTo(room));
}

}  // namespace corvale
