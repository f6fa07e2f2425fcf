#include "ArchiveCore/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <malloc.h>
#include <sched.h>
#endif

namespace corvale {

namespace {

constexpr std::size_t threadCeiling = 16;
std::atomic<std::size_t> overriddenCount {0};

std::size_t processorsAvailable()
{
#ifdef __linux__
    // hardware_concurrency counts every processor of the machine, also under taskset or a
    // container's CPU set; more threads than processors only add switching.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

std::size_t defaultThreadCount()
{
    if (const char* setting = std::getenv("CORVALE_THREADS")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(setting, &end, 10);
        if (end != setting && *end == '\0' && value > 0)
            return std::min<std::size_t>(value, threadCeiling * 4);
    }
    return std::clamp<std::size_t>(processorsAvailable(), 1, threadCeiling);
}

// A process at its thread limit still gets its work done, on the threads it has.
template <typename Work>
bool startHelper(std::vector<std::jthread>& helpers, const Work& work)
{
    try {
        helpers.emplace_back(work);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

std::size_t parallelThreadCount()
{
    if (const std::size_t count = overriddenCount.load(std::memory_order_relaxed))
        return count;
    static const std::size_t count = defaultThreadCount();
    return count;
}

void setParallelThreadCount(std::size_t count) { overriddenCount.store(count, std::memory_order_relaxed); }

void growHeapsInLargeSteps()
{
#ifdef M_TOP_PAD
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void parallelForChunks(std::size_t chunks, const std::function<void(std::size_t)>& work)
{
    const std::size_t threads = std::min(parallelThreadCount(), chunks);
    if (threads <= 1) {
        for (std::size_t chunk = 0; chunk < chunks; ++chunk)
            work(chunk);
        return;
    }
    std::atomic<std::size_t> next {0};
    std::atomic<bool> failed {false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        for (std::size_t chunk; !failed.load(std::memory_order_relaxed) && (chunk = next.fetch_add(1)) < chunks;) {
            try {
                work(chunk);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (std::size_t i = 1; i < threads && startHelper(helpers, run); ++i) {
        }
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void forEachChunkInOrder(std::size_t chunks, const std::function<void(std::size_t, std::string&)>& produce,
                         const std::function<void(std::string&)>& consume)
{
    const auto serially = [&] {
        std::string text;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            text.clear();
            produce(chunk, text);
            consume(text);
        }
    };
    const std::size_t workers = std::min(parallelThreadCount(), chunks);
    if (workers <= 1) {
        serially();
        return;
    }
    // A ring of slots: chunk k lives in slot k % window until the consumer has taken it. A
    // little more than one chunk per worker keeps them busy while the consumer writes.
    const std::size_t window = workers + 2;
    struct Slot {
        std::string text;
        bool ready = false;
    };
    std::vector<Slot> slots(window);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t nextToProduce = 0, nextToConsume = 0;
    bool stopping = false;
    std::exception_ptr failure;

    const auto work = [&] {
        std::unique_lock guard(lock);
        while (true) {
            changed.wait(guard, [&] { return stopping || nextToProduce >= chunks || nextToProduce < nextToConsume + window; });
            if (stopping || nextToProduce >= chunks)
                return;
            const std::size_t chunk = nextToProduce++;
            Slot& slot = slots[chunk % window];
            std::string text = std::move(slot.text);
            guard.unlock();
            text.clear();
            std::exception_ptr thrown;
            try {
                produce(chunk, text);
            } catch (...) {
                thrown = std::current_exception();
            }
            guard.lock();
            if (thrown) {
                if (!failure)
                    failure = thrown;
                stopping = true;
            }
            slot.text = std::move(text);
            slot.ready = true;
            changed.notify_all();
        }
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(workers);
    for (std::size_t i = 0; i < workers && startHelper(helpers, work); ++i) {
    }
    if (helpers.empty()) {
        serially();
        return;
    }

    std::exception_ptr consumeFailure;
    {
        std::unique_lock guard(lock);
        while (nextToConsume < chunks) {
            Slot& slot = slots[nextToConsume % window];
            changed.wait(guard, [&] { return slot.ready || stopping; });
            // After a failed chunk nothing more is consumed: its text is incomplete.
            if (failure || !slot.ready)
                break;
            guard.unlock();
            try {
                consume(slot.text);
            } catch (...) {
                consumeFailure = std::current_exception();
            }
            guard.lock();
            if (consumeFailure) {
                stopping = true;
                changed.notify_all();
                break;
            }
            slot.ready = false;
            ++nextToConsume;
            changed.notify_all();
        }
    }
    helpers.clear();
    if (failure)
        std::rethrow_exception(failure);
    if (consumeFailure)
        std::rethrow_exception(consumeFailure);
}

}  // namespace corvale
