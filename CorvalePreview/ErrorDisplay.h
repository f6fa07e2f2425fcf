#pragma once

#include "ArchiveCore/ArchiveProblem.h"

#include <QString>

#include <exception>
#include <optional>

namespace corvale {

// What the error view shows for a failed read: the problem's wording and artwork when the
// error has a problem behind it, else the error's own description and the generic icon.
struct ErrorDisplay {
    QString title;    // without a final full stop
    QString message;  // empty: the message label is hidden
    QString iconName; // one of our template icons

    static ErrorDisplay forError(const std::exception_ptr& error);
    static QString iconNameFor(const std::optional<ArchiveProblem>& problem);
};

}  // namespace corvale
