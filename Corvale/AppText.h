#pragma once

#include <QCoreApplication>

namespace corvale {

// The application's texts share one translation context whichever window or controller shows
// them, so that code moving between a view and its controller keeps its translations.
class AppText {
    Q_DECLARE_TR_FUNCTIONS(Corvale)
};

}  // namespace corvale
