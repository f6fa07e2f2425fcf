#pragma once

#include "ArchiveCore/ArchiveProblem.h"
#include "ArchiveCore/LocalizableText.h"

#include <exception>
#include <optional>

namespace corvale {

// The base of the program's own errors, the core's and the engine's. Each knows the read
// problem it stands for, if any, and whether it is a cancellation; describeFailure reads
// both, so that no front end needs to know the error types; and its description as a
// localizable text, of which what() is the English.
class CorvaleError : public std::exception {
public:
    virtual LocalizableText localizableDescription() const { return LocalizableText::verbatim(what()); }
    virtual std::optional<ArchiveProblem> archiveProblem() const { return std::nullopt; }
    virtual bool isCancellation() const { return false; }
};

// The failure as an `Error`, or null. This is the one place that rethrows a failure to look
// at it; the exception lives as long as `failure` does.
template <typename Error>
const Error* errorOf(const std::exception_ptr& failure)
{
    if (!failure)
        return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return &error;
    } catch (...) {
    }
    return nullptr;
}

}  // namespace corvale
