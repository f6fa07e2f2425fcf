#pragma once

#include <QCoreApplication>

namespace corvale {

// The texts of the controls that the preview and the application share: one translation
// context, whichever program shows them.
class ControlsText {
    Q_DECLARE_TR_FUNCTIONS(Controls)
};

}  // namespace corvale
