#pragma once

#include "ArchiveCore/CancellationFlag.h"

#include <memory>

namespace corvale::cli {

// While it lives, Ctrl-C, SIGTERM (a logout, a service manager) and SIGHUP (a closed
// terminal) ask the extraction to stop instead of killing us outright: the writers stop
// between blocks, 7zz is ended, and what the run made and must not leave goes, before we exit
// with the signal's usual status. A second signal still ends us at once.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    std::shared_ptr<const CancellationFlag> flag() const;
    // The signal that asked for the stop, or 0.
    static int received();
};

}  // namespace corvale::cli
