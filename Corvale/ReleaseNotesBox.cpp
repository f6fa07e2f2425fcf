#include "Corvale/ReleaseNotesBox.h"

#include "Corvale/ReleaseNotes.h"
#include "Platform/Gui/Colors.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale {

ReleaseNotesBox::ReleaseNotesBox(const QList<UpdateGate::Release>& releases, QWidget* parent)
    : QWidget(parent), releases_(releases), textView_(new QTextEdit(this))
{
    textView_->setReadOnly(true);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setLineWrapMode(QTextEdit::WidgetWidth);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box draws the fill; the view and its viewport draw nothing behind the text.
    textView_->setAutoFillBackground(false);
    textView_->viewport()->setAutoFillBackground(false);
    // Selectable, but not a place to type: no blinking caret, and no first focus.
    textView_->setCursorWidth(0);
    textView_->setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textView_);
    render();
    setFixedSize(boxWidth, std::clamp(contentHeight(), minimumHeight, maximumHeight));
}

void ReleaseNotesBox::render()
{
    QTextDocument* document = textView_->document();
    ReleaseNotes::render(*document, releases_, Colors::systemRed(palette()));
    // The insets belong to the text, so they scroll with it, as a text container's do.
    document->setDocumentMargin(0);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontalInset);
    frame.setRightMargin(horizontalInset);
    frame.setTopMargin(verticalInset);
    frame.setBottomMargin(verticalInset);
    document->rootFrame()->setFrameFormat(frame);
    QPalette colours = textView_->palette();
    colours.setColor(QPalette::Text, Colors::label(palette()));
    textView_->setPalette(colours);
    // The newest release first in view, not the end where rendering left the cursor.
    textView_->moveCursor(QTextCursor::Start);
    // A thin scroller over the text's edge, in the label colour, in place of the desktop's
    // full scroll bar with its arrows.
    const QColor thumb = Colors::withAlpha(Colors::label(palette()), 0.35);
    textView_->setStyleSheet(QStringLiteral(
        "QTextEdit { background: transparent; }"
        "QScrollBar:vertical { width: 7px; background: transparent; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                                 .arg(thumb.name(QColor::HexArgb)));
}

int ReleaseNotesBox::contentHeight() const
{
    // Measured at the width the view lays the text out at, so that notes which fit are
    // never cut by a line measured narrower than it is shown.
    std::unique_ptr<QTextDocument> copy(textView_->document()->clone());
    copy->setTextWidth(boxWidth);
    return int(std::ceil(copy->documentLayout()->documentSize().height()));
}

void ReleaseNotesBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Colors::withAlpha(Colors::quaternaryLabel(palette()), fillAlpha));
}

void ReleaseNotesBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The critical mark's red and the label colour follow the scheme.
    if (event->type() == QEvent::PaletteChange)
        render();
}

}  // namespace corvale
