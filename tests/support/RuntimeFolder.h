#pragma once

#include "tests/support/ScratchFolder.h"

#include <cstdlib>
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

}  // namespace corvale::test
