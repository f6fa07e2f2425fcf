#pragma once

#include "ArchiveCore/ArchiveProblem.h"
#include "ArchiveCore/CorvaleError.h"

#include <optional>
#include <string>

namespace corvale {

// Errors of the archive core, thrown to the caller. Each one's what() is its description as
// the user sees it; errorDescription() is absent where the error has none of its own.

class ZipError : public CorvaleError {
public:
    enum class Code { unreadable, notAZip, truncated };
    explicit ZipError(Code code) : code_(code) {}
    Code code() const { return code_; }
    ArchiveProblem problem() const;
    std::optional<std::string> errorDescription() const { return problem().title(); }
    const char* what() const noexcept override;
    LocalizableText localizableDescription() const override { return problem().titleText(); }
    std::optional<ArchiveProblem> archiveProblem() const override { return problem(); }

private:
    Code code_;
};

class ZipEntryError : public CorvaleError {
public:
    enum class Code { unsupported, damaged, tooLarge };
    explicit ZipEntryError(Code code) : code_(code) {}
    Code code() const { return code_; }
    std::optional<std::string> errorDescription() const { return what(); }
    const char* what() const noexcept override { return localizableDescription().source(); }
    LocalizableText localizableDescription() const override;

private:
    Code code_;
};

class LibArchiveError : public CorvaleError {
public:
    enum class Code { failed, passwordRequired, cancelled };

    static LibArchiveError failed(std::string raw, ArchiveProblem problem)
    {
        return LibArchiveError(Code::failed, std::move(raw), problem, false);
    }
    static LibArchiveError passwordRequired(bool wrong) { return LibArchiveError(Code::passwordRequired, {}, ArchiveProblem::encrypted(), wrong); }
    static LibArchiveError cancelled() { return LibArchiveError(Code::cancelled, {}, ArchiveProblem::unreadable(), false); }

    Code code() const { return code_; }
    // libarchive's own text ("" when it gave none); for failed only.
    const std::string& raw() const { return raw_; }
    // For failed only.
    const ArchiveProblem& problem() const { return problem_; }
    // For passwordRequired: the password that was given is wrong.
    bool wrong() const { return wrong_; }

    std::optional<std::string> errorDescription() const;
    const char* what() const noexcept override;
    LocalizableText localizableDescription() const override;
    std::optional<ArchiveProblem> archiveProblem() const override;
    bool isCancellation() const override { return code_ == Code::cancelled; }

protected:
    LibArchiveError(Code code, std::string raw, ArchiveProblem problem, bool wrong)
        : code_(code), raw_(std::move(raw)), problem_(problem), wrong_(wrong), description_(localizableDescription().english())
    {
    }

private:
    Code code_;
    std::string raw_;
    ArchiveProblem problem_;
    bool wrong_;
    std::string description_;
};

// No regular file in the archive has the wanted path. To every caller that handles libarchive's
// failures it is one of them (failed, "entry not found", unreadable); a caller that can say
// what the path names instead catches it by its own type.
class EntryNotFoundError : public LibArchiveError {
public:
    EntryNotFoundError() : LibArchiveError(Code::failed, "entry not found", ArchiveProblem::unreadable(), false) {}
};

}  // namespace corvale
