#pragma once

#include <QCoreApplication>

namespace corvale {

// The preview's texts, the host's included, share one translation context whichever class
// shows them, so that code moving between the view and its controller keeps its translations.
class PreviewText {
    Q_DECLARE_TR_FUNCTIONS(CorvalePreview)
};

}  // namespace corvale
