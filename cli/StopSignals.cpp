#include "cli/StopSignals.h"

#include <array>
#include <atomic>
#include <csignal>

namespace corvale::cli {

namespace {

constexpr std::array<int, 3> stopSignals{SIGINT, SIGTERM, SIGHUP};

// Set from a signal handler, so both are lock-free; the flag lives as long as the program.
const std::shared_ptr<CancellationFlag> stopFlag = std::make_shared<CancellationFlag>();
std::atomic<int> firstSignal{0};

void askToStop(int signal)
{
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signal)) {
        // The second time, the user means it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    stopFlag->cancel();
}

}  // namespace

StopSignals::StopSignals()
{
    struct sigaction action = {};
    action.sa_handler = askToStop;
    for (int signal : stopSignals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (int signal : stopSignals)
        ::signal(signal, SIG_DFL);
}

std::shared_ptr<const CancellationFlag> StopSignals::flag() const { return stopFlag; }

int StopSignals::received() { return firstSignal.load(); }

}  // namespace corvale::cli
