#pragma once

#include "ArchiveCore/ArchiveProblem.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <optional>

namespace corvale {

// What the error view shows for a failed read: the problem's wording and artwork when the
// error has a problem behind it, else the error's own description and the generic icon.
struct ErrorDisplay {
    QString title;    // without a final full stop
    QString message;  // empty: the message label is hidden
    QString iconName; // one of our template icons

    // `archive` is the file that was read: a 7z archive's encryption, which libarchive cannot
    // decrypt, is one the application opens with the password.
    static ErrorDisplay forError(const std::exception_ptr& error, const std::filesystem::path& archive = {});
    // For an archive opened inside another one: the same words, naming the inner archive,
    // since the file the user opened is not the one that failed; and the reasons for not
    // opening it at all.
    static ErrorDisplay forInnerArchive(const std::exception_ptr& error, const QString& innerName);
    static QString iconNameFor(const std::optional<ArchiveProblem>& problem);
};

}  // namespace corvale
