#pragma once

#include <csignal>
#include <sys/resource.h>

namespace corvale::test {

// Files larger than this cannot be written while it holds (0: no limit): a write fails in
// the middle of an archive, wherever the writer threads are. Writing past it gives EFBIG
// rather than the signal that would end the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        if (limit == 0)
            return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered {limit, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        active_ = true;
    }
    ~FileSizeLimit()
    {
        if (!active_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit saved_ {};
    void (*previous_)(int) = SIG_DFL;
    bool active_ = false;
};

}  // namespace corvale::test
