/*
 * Shows what is selected in an archive's listing: a placeholder for nothing, a count and total
 * size for several rows, and for one row its picture or an icon with details. Each selection goes
 * through showSelection, which cancels the load before it and then picks a display. A picture is
 * read on the pool while a spinner turns, and applyLoad shows the result only if load_ is still
 * that load and its flag is not set. Displays with texts end in showTexts, which lays the pane out
 * again.
 */
#include "CorvalePreview/ImagePreviewPane.h"

#include "ArchiveCore/ZipEntryReader.h"
#include "Controls/CapsuleButton.h"
#include "Controls/OutlineBox.h"
#include "Controls/SeparatorLine.h"
#include "Controls/Spinner.h"
#include "CorvalePreview/BalancedLines.h"
#include "CorvalePreview/HoverButton.h"
#include "CorvalePreview/NodeKinds.h"
#include "CorvalePreview/NodeName.h"
#include "CorvalePreview/PaneTextLine.h"
#include "CorvalePreview/PictureLoader.h"
#include "CorvalePreview/PictureView.h"
#include "CorvalePreview/PreviewText.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/PoolTask.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TypeRegistry.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace corvale {

namespace {

constexpr int closeButtonSide = 18;
// The title and the close button are centred on this height whatever setHeaderHeight is given: the
// button, 18 high, has its top at 14 - 9 = 5.
constexpr int headerCentre = 14;
constexpr int summarySymbolSide = 72;
constexpr int arrowHintBalanceWidth = 200;
constexpr int smallSpinnerSide = 16;

// Changes one colour in the label's own palette but resolves it against the palette passed in, the
// pane's, so the text follows the pane when its colours change.
void setTextRole(QLabel* label, Colors::Role role, const QPalette& palette)
{
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, Colors::color(role, palette));
    label->setPalette(own);
}

}  // namespace

// One picture load: the flag it shares with the worker, and what the pane shows when the
// result comes back (or does not).
struct ImagePreviewPane::Load {
    // Shared, not owned by the pane: the worker holds its own reference, so the flag outlives both
    // the pane and this struct for as long as the worker reads it.
    CancellationFlagRef flag = std::make_shared<CancellationFlag>();
    bool finished = false;
    // The texts and the icon are worked out when the load starts, so that showing the result needs
    // nothing from the tree, which may have been replaced by then.
    QString name;
    QString info;
    QString dateText;
    QString sizeText;
    QIcon icon;
};

ImagePreviewPane::ImagePreviewPane(QWidget* parent) : QWidget(parent)
{
    // The children must exist before fonts and colours are given to them, and the placeholder
    // comes last because its layout measures the text in those fonts.
    buildViews();
    applyFonts();
    applyColours();
    showPlaceholder(PreviewText::tr("Select a file"));
}

ImagePreviewPane::~ImagePreviewPane()
{
    // The worker keeps running to its end on its own copies; it must not find a live flag
    // that promises someone still wants its result.
    cancelLoad();
}

void ImagePreviewPane::buildViews()
{
    title_ = new PaneTextLine(Qt::ElideRight, Qt::AlignLeading, this);
    title_->setText(PreviewText::tr("Preview"));
    title_->setRole(Colors::Role::secondaryLabel);

    closeButton_ = new HoverButton(this);
    closeButton_->setSymbol(QStringLiteral("xmark"), 10);
    closeButton_->setToolTip(PreviewText::tr("Hide Preview"));
    closeButton_->setAccessibleName(PreviewText::tr("Hide Preview"));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setFixedSize(closeButtonSide, closeButtonSide);

    imageView_ = new PictureView(this);

    nameLabel_ = new PaneTextLine(Qt::ElideMiddle, Qt::AlignHCenter, this);
    infoLabel_ = new PaneTextLine(Qt::ElideMiddle, Qt::AlignHCenter, this);
    infoLabel_->setRole(Colors::Role::secondaryLabel);
    detailLabel_ = new PaneTextLine(Qt::ElideRight, Qt::AlignHCenter, this);
    detailLabel_->setRole(Colors::Role::tertiaryLabel);

    openButton_ = new CapsuleButton(PreviewText::tr("Open"), this);
    openButton_->setToolTip(PreviewText::tr("Open with the application the desktop uses for this type"));
    // Neither button takes the focus, so a click on one leaves the keyboard with the view that had
    // it.
    openButton_->setFocusPolicy(Qt::NoFocus);
    openButton_->hide();

    hintBox_ = new OutlineBox(this);
    hintBox_->setCornerRadius(8);
    hintBox_->setBorderWidth(1);
    arrowHint_ = new QLabel(hintBox_);
    arrowHint_->setWordWrap(true);
    arrowHint_->setAlignment(Qt::AlignCenter);

    placeholder_ = new QLabel(this);
    placeholder_->setWordWrap(true);
    placeholder_->setAlignment(Qt::AlignCenter);

    spinner_ = new Spinner(this);
    spinner_->setFixedSize(smallSpinnerSide, smallSpinnerSide);

    // Siblings made later are stacked above earlier ones, so the lines are drawn over any view
    // that touches them.
    headerLine_ = new SeparatorLine(Qt::Horizontal, this);
    leadingLine_ = new SeparatorLine(Qt::Vertical, this);
}

void ImagePreviewPane::applyFonts()
{
    title_->setFont(Fonts::smallSystemFont());
    nameLabel_->setFont(Fonts::sized(13, QFont::DemiBold));
    infoLabel_->setFont(Fonts::smallSystemFont());
    detailLabel_->setFont(Fonts::smallSystemFont());
    placeholder_->setFont(Fonts::sized(12));
    const QFont hintFont = Fonts::sized(10.5);
    arrowHint_->setFont(hintFont);
    // The line breaks are worked out from the font, so the text has to be set again along with it.
    arrowHint_->setText(balancedLines(PreviewText::tr("With several files, the arrow keys switch between them: use the mouse to choose here."), hintFont,
                                      arrowHintBalanceWidth));
}

void ImagePreviewPane::applyColours()
{
    // The painted parts resolve their colours while painting; only the wrapping labels
    // keep a palette of their own.
    setTextRole(arrowHint_, Colors::Role::secondaryLabel, palette());
    setTextRole(placeholder_, Colors::Role::tertiaryLabel, palette());
}

// Both branches change the fonts and palettes of the children, not the pane's own, so handling the
// event does not raise it again. New fonts change the labels' heights and need a new layout; new
// colours do not.
void ImagePreviewPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        applyFonts();
        layoutViews();
    }
}

// The functions are used from the next selection on; texts already on show stay as they are. Any
// of them may be empty, and each use checks for that.
void ImagePreviewPane::setDescriptions(PaneDescriptions descriptions)
{
    descriptions_ = std::move(descriptions);
}

void ImagePreviewPane::setHeaderHeight(int height)
{
    headerHeight_ = height;
    layoutViews();
}

QAbstractButton* ImagePreviewPane::closeButton() const
{
    return closeButton_;
}

QAbstractButton* ImagePreviewPane::openButton() const
{
    return openButton_;
}

QSize ImagePreviewPane::sizeHint() const
{
    return {paneWidth, 400};
}

void ImagePreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

// Works from both ends towards the middle: the header from the top, the hint box from the bottom,
// then the image and its labels in what is left. The hint has to be measured first, because the
// top of its box limits the image. Hidden views are placed too, so showing one later finds it in
// position.
void ImagePreviewPane::layoutViews()
{
    const int w = width();
    const int h = height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Edges are given from the leading side; a right-to-left pane mirrors them.
    const auto place = [w, rtl](QWidget* view, int leading, int y, int width, int height) {
        // In a right-to-left pane 240 wide, the close button at leading 8 and 18 wide goes to x =
        // 240 - 8 - 18 = 214.
        view->setGeometry(rtl ? w - leading - width : leading, y, width, height);
    };

    place(leadingLine_, 0, 0, 1, h);
    place(headerLine_, 0, headerHeight_, w, 1);
    place(closeButton_, 8, headerCentre - closeButtonSide / 2, closeButtonSide, closeButtonSide);
    const int titleHeight = title_->sizeHint().height();
    const int titleLeading = 8 + closeButtonSide + 4;
    place(title_, titleLeading, headerCentre - titleHeight / 2, std::max(0, w - titleLeading - 8), titleHeight);

    // Takes off the box's margin of 14 and its inner padding of 10 on both sides: a pane 240 wide
    // has a box of 212 and a text width of 192. The box's bottom stays 12 above the pane's, so a
    // hint that wraps onto more lines grows upwards.
    const int hintWidth = std::max(0, w - 28 - 20);
    const int hintHeight = arrowHint_->heightForWidth(hintWidth);
    const int boxHeight = hintHeight + 14;
    const int boxTop = h - 12 - boxHeight;
    place(hintBox_, 14, boxTop, std::max(0, w - 28), boxHeight);
    // The label is a child of the box, so this position is relative to the box and needs no
    // mirroring: the padding is the same on both sides.
    arrowHint_->setGeometry(10, 7, hintWidth, hintHeight);

    const int labelWidth = std::max(0, w - 24);
    const int nameHeight = nameLabel_->sizeHint().height();
    const int infoHeight = infoLabel_->sizeHint().height();
    const int detailHeight = detailLabel_->sizeHint().height();
    const int imageTop = headerHeight_ + 1 + 10;
    const int imageWidth = std::max(0, w - 32);
    // The labels and the hint keep their room; the image gives way first.
    const int buttonHeight = openButton_->isHidden() ? 0 : openButton_->sizeHint().height() + 10;
    // What remains for the image once the labels, the gaps and a visible button are taken off.
    // With boxTop 340, three labels 16 high, no button and a header of 28, imageTop is 39 and room
    // is 224. In a short pane it falls below zero, which the clamp further down turns into no
    // image height.
    const int room = boxTop - 12 - buttonHeight - detailHeight - 2 - infoHeight - 3 - nameHeight - 12 - imageTop;
    // A picture gets at most 62 % of the pane's height, 248 in a pane 400 high, and less when the
    // room is smaller.
    int imageHeight = std::min(imageView_->fittedHeight(imageWidth), int(0.62 * h));
    if (imageMaxHeightActive_)
        imageHeight = std::min(imageHeight, iconSide);
    imageHeight = std::max(0, std::min(imageHeight, room));
    place(imageView_, 16, imageTop, imageWidth, imageHeight);
    const int nameTop = imageTop + imageHeight + 12;
    place(nameLabel_, 12, nameTop, labelWidth, nameHeight);
    place(infoLabel_, 12, nameTop + nameHeight + 3, labelWidth, infoHeight);
    const int detailTop = nameTop + nameHeight + 3 + infoHeight + 2;
    place(detailLabel_, 12, detailTop, labelWidth, detailHeight);
    const QSize buttonSize = openButton_->sizeHint();
    openButton_->setGeometry((w - buttonSize.width()) / 2, detailTop + detailHeight + 10, buttonSize.width(), buttonSize.height());

    // As wide as the text would like, but leaving 16 on either side; the height is then asked for
    // that width, since the text may wrap.
    const int placeholderWidth = std::min(placeholder_->sizeHint().width(), std::max(0, w - 32));
    const int placeholderHeight = placeholder_->heightForWidth(placeholderWidth);
    placeholder_->setGeometry((w - placeholderWidth) / 2, (h - placeholderHeight) / 2, placeholderWidth, placeholderHeight);
    spinner_->move((w - spinner_->width()) / 2, (h - spinner_->height()) / 2);
}

// Only raises the flag and keeps load_. The worker may still deliver a result, which applyLoad
// then turns away.
void ImagePreviewPane::cancelLoad()
{
    if (load_)
        load_->flag->cancel();
}

bool ImagePreviewPane::isLoadPending() const
{
    return load_ && !load_->finished && !load_->flag->isCancelled();
}

void ImagePreviewPane::showSelection(const std::vector<NodeRef>& selection, const std::filesystem::path& archive)
{
    // A plain file is wrapped as a nested archive so that both overloads share one path.
    showSelection(selection, NestedArchive::ofFile(archive));
}

void ImagePreviewPane::showSelection(const std::vector<NodeRef>& selection, const NestedArchive& archive)
{
    // Has to happen for every kind of selection: the displays that start no load leave load_ as it
    // was, so this flag alone keeps a late picture from covering a placeholder, an icon or a
    // summary.
    cancelLoad();
    if (selection.empty())
        showPlaceholder(PreviewText::tr("Select a file"));
    else if (selection.size() == 1)
        showNode(selection.front(), archive);
    else
        showSummary(selection);
}

void ImagePreviewPane::showPlaceholder(const QString& text)
{
    display_ = Display::placeholder;
    spinner_->stopAnimation();
    spinner_->hide();
    hideDetails();
    placeholder_->setText(text);
    placeholder_->show();
    layoutViews();
}

// Needs no layout of its own: the spinner has a fixed size and keeps the centre the last
// layoutViews gave it.
void ImagePreviewPane::showLoading()
{
    display_ = Display::loading;
    hideDetails();
    placeholder_->hide();
    spinner_->show();
    spinner_->startAnimation();
}

void ImagePreviewPane::hideDetails()
{
    imageView_->hide();
    nameLabel_->hide();
    infoLabel_->hide();
    detailLabel_->hide();
    openButton_->hide();
    imageView_->clear();
}

void ImagePreviewPane::showSummary(const std::vector<NodeRef>& selection)
{
    const std::uint64_t sum = totalContentSize(selection);

    display_ = Display::summary;
    // Set before showTexts, whose layout reads it to hold the symbol to iconSide. The open button
    // stays hidden, as there is no single file to open.
    imageMaxHeightActive_ = true;
    spinner_->stopAnimation();
    spinner_->hide();
    placeholder_->hide();
    imageView_->setSymbol(symbolIcon(QStringLiteral("square.stack.3d.up")), QSize(summarySymbolSide, summarySymbolSide));
    showTexts(PreviewText::tr("%1 selected").arg(numberText(qint64(selection.size()))), sizeText(sum), QString(), false);
}

void ImagePreviewPane::showNode(const NodeRef& node, const NestedArchive& archive)
{
    const ArchiveEntry* entry = node->entry();
    const QString info = infoText(*node);
    const QString date = entry && entry->modified ? modifiedText(*entry->modified) : QString();
    const QIcon icon = descriptions_.iconFor ? descriptions_.iconFor(NodeKinds::lowerExtension(node->name()), node->isDirectory()) : QIcon();

    // A file of exactly the limit is still loaded. Without an entry there is no size to compare
    // here, so the load is tried anyway. Folders, other files and pictures over the limit get an
    // icon, and only a folder goes without the open button.
    if (isPicture(*node) && (!entry || entry->uncompressedSize <= previewSizeLimit))
        startLoad(node, archive, info, date, icon);
    else
        showIcon(icon, nameOf(*node), info, date, !node->isDirectory());
}

void ImagePreviewPane::startLoad(const NodeRef& node, const NestedArchive& archive, const QString& info,
                                 const QString& dateText, const QIcon& icon)
{
    showLoading();

    auto load = std::make_shared<Load>();
    load->name = nameOf(*node);
    load->info = info;
    load->dateText = dateText;
    load->icon = icon;
    load->sizeText = sizeText(node->contentSize());
    // Replaces the earlier load, which stays alive through its own callback until that has run.
    load_ = load;

    // The worker gets copies only: the tree may be replaced while it reads.
    std::optional<ArchiveEntry> entry;
    if (node->entry())
        entry = *node->entry();
    auto work = [archive, entry = std::move(entry), itemPath = node->itemPath(), flag = load->flag] {
        // The raw pointer stays valid because the closure itself holds a reference to the flag.
        return PictureLoader::load(archive, entry, itemPath, flag.get());
    };

    runOnPool(this, std::move(work), [this, load](const std::optional<LoadedPicture>& result) {
        // Set before the result is judged, so that the load no longer counts as pending even when
        // its result is dropped.
        load->finished = true;
        applyLoad(load, result);
    });
}

void ImagePreviewPane::applyLoad(const std::shared_ptr<Load>& load, const std::optional<LoadedPicture>& result)
{
    // Every new selection sets the flag of the load before it, so a slow earlier picture
    // can never replace what the user chose since.
    if (load->flag->isCancelled() || load != load_)
        return;
    // A picture's info line gives the pixel size in place of the kind. Without a result the pane
    // falls back to the icon and the info kept since the start, and the file can still be opened.
    if (result)
        showPicture(*result, load->name, PreviewText::tr("%1 × %2 px").arg(measureText(result->pixelSize.width()), measureText(result->pixelSize.height())) +
                                             QStringLiteral(" · ") + load->sizeText,
                    load->dateText);
    else
        showIcon(load->icon, load->name, load->info, load->dateText, true);
}

void ImagePreviewPane::showIcon(const QIcon& icon, const QString& name, const QString& info, const QString& date, bool openable)
{
    display_ = Display::icon;
    imageMaxHeightActive_ = true;
    spinner_->stopAnimation();
    spinner_->hide();
    placeholder_->hide();
    imageView_->setIcon(icon, QSize(iconSide, iconSide));
    showTexts(name, info, date, openable);
}

void ImagePreviewPane::showPicture(const LoadedPicture& picture, const QString& name, const QString& info,
                                   const QString& date)
{
    display_ = Display::picture;
    // Lifts the icon's limit before showTexts lays the pane out; otherwise a picture shown after
    // an icon would stay at the icon's height.
    imageMaxHeightActive_ = false;
    spinner_->stopAnimation();
    spinner_->hide();
    placeholder_->hide();
    imageView_->setPicture(picture.image);
    showTexts(name, info, date, true);
}

void ImagePreviewPane::showTexts(const QString& name, const QString& info, const QString& date, bool openable)
{
    // The button's visibility and the new texts come before layoutViews, which keeps room for the
    // button only when it is not hidden.
    openButton_->setVisible(openable);
    nameLabel_->setText(name);
    infoLabel_->setText(info);
    detailLabel_->setText(date);
    imageView_->show();
    nameLabel_->show();
    infoLabel_->show();
    detailLabel_->show();
    layoutViews();
}

// Goes by the name's extension alone and does not look at the content. A file that merely carries
// a picture's extension is sent to the loader, and the icon takes over if that gives no result; a
// folder called “a.png” is no picture.
bool ImagePreviewPane::isPicture(const ArchiveNode& node) const
{
    if (node.isDirectory())
        return false;
    const QString extension = NodeKinds::lowerExtension(node.name());
    return !extension.isEmpty() && TypeRegistry::isImageExtension(extension);
}

// A file gives its kind and size; a folder puts the number of its children between the two. Only a
// count of one takes the singular, so an empty folder reads “0 items”.
QString ImagePreviewPane::infoText(const ArchiveNode& node) const
{
    const QString kind = descriptions_.kindText ? descriptions_.kindText(node) : QString();
    if (!node.isDirectory())
        return kind + QStringLiteral(" · ") + sizeText(node.contentSize());
    const std::size_t count = node.children().size();
    const QString items = count == 1 ? PreviewText::tr("1 item") : PreviewText::tr("%1 items").arg(numberText(qint64(count)));
    return kind + QStringLiteral(" · ") + items + QStringLiteral(", ") + sizeText(node.totalSize());
}

QString ImagePreviewPane::modifiedText(ArchiveTime date) const
{
    const QString text = descriptions_.dateText ? descriptions_.dateText(date) : QString();
    return PreviewText::tr("Modified %1").arg(text);
}

QString ImagePreviewPane::sizeText(std::uint64_t byteCount) const
{
    // The qualified name is needed: inside the class, plain sizeText means this method, which
    // would then call itself without end.
    return descriptions_.sizeText ? descriptions_.sizeText(byteCount) : corvale::sizeText(byteCount);
}

// This and the readers below report what is on show. Hiding a label leaves its old text in place,
// so a hidden view must answer with an empty value. They ask isHidden and not isVisible, which
// would also be false while the window itself is not shown.
QImage ImagePreviewPane::shownImage() const
{
    return imageView_->isHidden() ? QImage() : imageView_->image();
}

QRect ImagePreviewPane::imageRect() const
{
    return imageView_->isHidden() ? QRect() : imageView_->geometry();
}

QString ImagePreviewPane::nameText() const
{
    return nameLabel_->isHidden() ? QString() : nameLabel_->text();
}

QString ImagePreviewPane::infoLabelText() const
{
    return infoLabel_->isHidden() ? QString() : infoLabel_->text();
}

QString ImagePreviewPane::detailText() const
{
    return detailLabel_->isHidden() ? QString() : detailLabel_->text();
}

QString ImagePreviewPane::placeholderText() const
{
    return placeholder_->isHidden() ? QString() : placeholder_->text();
}

}  // namespace corvale
