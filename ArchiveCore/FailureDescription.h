#pragma once

#include "ArchiveCore/ArchiveProblem.h"

#include <exception>
#include <optional>
#include <string>

namespace corvale {

// The problem behind a thrown error, if it has one.
std::optional<ArchiveProblem> problemOf(const std::exception& error);
std::optional<ArchiveProblem> problemOf(const std::exception_ptr& error);

// A failure in the words the user reads. The front ends only lay these out.
struct FailureDescription {
    std::optional<ArchiveProblem> problem;  // the read problem behind the failure, if any
    std::string title;    // the problem's title, else the error's own description; "" when it has none
    std::string message;  // the problem's message; "" without a problem
    bool cancelled = false;  // stopped on request: nothing to tell
    // The same two texts, for a front end that shows them in the user's language.
    LocalizableText localizableTitle{};
    LocalizableText localizableMessage{};

    // The localizable texts say what title and message say: comparing those is enough.
    friend bool operator==(const FailureDescription& a, const FailureDescription& b)
    {
        return a.problem == b.problem && a.title == b.title && a.message == b.message && a.cancelled == b.cancelled;
    }
};
FailureDescription describeFailure(const std::exception_ptr& failure);

}  // namespace corvale
