#pragma once

#include <QWidget>

namespace corvale {

class LinkButton;
class RoleLabel;

// The one-line footer of the preview and of the information window: the credit line in the
// small system font, its lead (the part before the first " · ") in the secondary label
// colour and the rest in the tertiary, then the "Buy Me a Coffee" link. Two labels rather
// than one of rich text, so that both colours follow the scheme as any other label does.
// The owner connects the link and gives it its tool tip.
class CreditFooter : public QWidget {
    Q_OBJECT
public:
    explicit CreditFooter(QWidget* parent = nullptr);

    // "Corvale by Ferrowind"
    RoleLabel* creditLead() const { return creditLead_; }
    // " · Free, private and secure · Support me on"
    RoleLabel* creditRest() const { return creditRest_; }
    LinkButton* supportLink() const { return supportLink_; }

    static constexpr int spacing = 3;

private:
    RoleLabel* creditLead_;
    RoleLabel* creditRest_;
    LinkButton* supportLink_;
};

}  // namespace corvale
