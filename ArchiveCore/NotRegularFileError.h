#pragma once

#include "ArchiveCore/CorvaleError.h"

#include <string>

namespace corvale {

// An archive path that names a FIFO, a device, a socket or a folder. Opening a FIFO would wait
// for a writer for ever, and a device is no archive, so such a path is refused before any read.
class NotRegularFileError : public CorvaleError {
public:
    explicit NotRegularFileError(std::string path) : path_(std::move(path)), description_(localizableDescription().english()) {}
    const std::string& path() const { return path_; }
    const char* what() const noexcept override { return description_.c_str(); }
    LocalizableText localizableDescription() const override
    {
        return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "\u201C%1\u201D is not a regular file."), {TextArgument::of(path_)}};
    }

private:
    std::string path_;
    std::string description_;
};

// Throws NotRegularFileError unless `path` is a regular file (or a link to one); a path that
// does not exist is left to the open that follows, with its own error.
void requireRegularFile(const char* path);

}  // namespace corvale
