#pragma once

#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>

namespace corvale::test {

// Qt wants a runtime folder of the session's, and where XDG_RUNTIME_DIR names none (su, cron,
// a container) it makes /tmp/runtime-$USER and leaves it behind. Test programs with an
// application object hold one of these for as long as they run: a scratch folder stands in.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given && *given)
            return;
        folder_.emplace();
        ::setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (folder_)
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<ScratchFolder> folder_;
};

// XDG_RUNTIME_DIR names a folder of the test's own for as long as this lives, so that the
// private folders the programs make there are the test's to look at and go with its scratch
// folder; the value before comes back afterwards.
class RuntimeFolderOverride {
public:
    explicit RuntimeFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* given = std::getenv("XDG_RUNTIME_DIR"))
            before_ = given;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolderOverride()
    {
        if (before_)
            ::setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolderOverride(const RuntimeFolderOverride&) = delete;
    RuntimeFolderOverride& operator=(const RuntimeFolderOverride&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace corvale::test
