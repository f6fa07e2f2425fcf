#include "Controls/CreditFooter.h"

#include "Controls/ControlsText.h"
#include "Controls/LinkButton.h"
#include "Controls/RoleLabel.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"

#include <QHBoxLayout>

namespace corvale {

CreditFooter::CreditFooter(QWidget* parent)
    : QWidget(parent)
{
    // One source text, so that a translation keeps the line whole; the colours split it at
    // its first separator.
    const QString text = ControlsText::tr("Corvale by Ferrowind \u00b7 Free, private and secure \u00b7 Support me on");
    const qsizetype cut = text.indexOf(QStringLiteral(" \u00b7 "));
    const QString lead = cut < 0 ? text : text.left(cut);
    const QString rest = cut < 0 ? QString() : text.mid(cut);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    creditLead_ = new RoleLabel(lead, Fonts::smallSystemFont(), Colors::Role::secondaryLabel, this);
    row->addWidget(creditLead_);
    creditRest_ = new RoleLabel(rest, Fonts::smallSystemFont(), Colors::Role::tertiaryLabel, this);
    creditRest_->setVisible(!rest.isEmpty());
    // Too narrow a window cuts the line at its tail; the name before it stays whole.
    creditRest_->setElideMode(Qt::ElideRight);
    creditRest_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(creditRest_);
    row->addSpacing(spacing);
    supportLink_ = new LinkButton(ControlsText::tr("Buy Me a Coffee"), this);
    supportLink_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(supportLink_);
}

}  // namespace corvale
