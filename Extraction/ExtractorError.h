#pragma once

#include "ArchiveCore/CorvaleError.h"

#include <cstdint>
#include <exception>
#include <string>

namespace corvale {

// The engine's own failures. what() is the description the user is shown; none of them is a
// read problem of the archive.
class ExtractorError : public CorvaleError {
public:
    enum class Code { missingArchive, toolFailed, partial };

    static ExtractorError missingArchive(std::string path) { return ExtractorError(Code::missingArchive, std::move(path), 0); }
    // `message` is the tool's standard error, already trimmed.
    static ExtractorError toolFailed(std::string message) { return ExtractorError(Code::toolFailed, std::move(message), 0); }
    static ExtractorError partial(std::int64_t skipped) { return ExtractorError(Code::partial, {}, skipped); }

    Code code() const { return code_; }
    // missingArchive: the path; toolFailed: the message.
    const std::string& text() const { return text_; }
    // partial: entries left out, at least 1.
    std::int64_t skipped() const { return skipped_; }

    std::string description() const { return localizableDescription().english(); }
    const char* what() const noexcept override { return description_.c_str(); }
    LocalizableText localizableDescription() const override;

private:
    ExtractorError(Code code, std::string text, std::int64_t skipped);
    Code code_;
    std::string text_;
    std::int64_t skipped_;
    std::string description_;
};

}  // namespace corvale
