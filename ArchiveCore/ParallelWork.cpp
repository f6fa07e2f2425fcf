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

// Threads kept for every parallel step of the process. Starting and ending a thread maps
// and unmaps its stack, and in a virtual machine every unmapping interrupts each processor
// the process runs on: a listing made of several steps, each starting its own threads, spent
// more time on that than on the steps themselves. One step runs on the pool at a time; a
// step that finds it busy (another thread's listing) starts threads of its own.
class WorkerPool {
public:
    // Never destroyed: its threads wait until the process ends. Ending them at exit would
    // cost what the pool saves, since each thread gives its stack back on the way out.
    static WorkerPool& shared()
    {
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    // Offers `work` to up to `helpers` pool threads and returns how many it may reach; zero
    // when the pool is busy or has no threads. Every call that returns more than zero must be
    // followed by finish() before `work` goes out of scope.
    std::size_t start(std::size_t helpers, const std::function<void()>& work)
    {
        if (!stepLock_.try_lock())
            return 0;
        const std::lock_guard guard(lock_);
        while (threads_ < helpers && startThread()) {
        }
        const std::size_t offered = std::min(helpers, threads_);
        if (offered == 0) {
            stepLock_.unlock();
            return 0;
        }
        work_ = &work;
        offered_ = offered;
        taken_ = 0;
        ++generation_;
        wake_.notify_all();
        return offered;
    }

    // Takes back the offer and waits until every thread that took it is done.
    void finish()
    {
        std::unique_lock guard(lock_);
        offered_ = taken_;
        done_.wait(guard, [this] { return busy_ == 0; });
        work_ = nullptr;
        stepLock_.unlock();
    }

private:
    bool startThread()
    {
        try {
            std::thread([this] { serve(); }).detach();
            ++threads_;
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock guard(lock_);
        while (true) {
            wake_.wait(guard, [&] { return generation_ != seen && taken_ < offered_; });
            seen = generation_;
            ++taken_;
            ++busy_;
            const std::function<void()>* work = work_;
            guard.unlock();
            (*work)();
            guard.lock();
            if (--busy_ == 0)
                done_.notify_all();
        }
    }

    std::mutex stepLock_;  // held by the step that has the pool
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::size_t threads_ = 0;
    const std::function<void()>* work_ = nullptr;
    std::uint64_t generation_ = 0;
    std::size_t offered_ = 0, taken_ = 0, busy_ = 0;
};

// Runs `work` on up to `helpers` threads beside the caller, who does its own share, until
// finish() (or the end of the scope) has waited for them; `alone` says no thread could be
// had. The pool is used when free, threads of the step's own otherwise.
class Helpers {
public:
    Helpers(std::size_t helpers, const std::function<void()>& work)
    {
        pooled_ = WorkerPool::shared().start(helpers, work);
        if (pooled_ == 0) {
            own_.reserve(helpers);
            for (std::size_t i = 0; i < helpers && startHelper(own_, work); ++i) {
            }
        }
    }
    ~Helpers() { finish(); }
    bool alone() const { return pooled_ == 0 && own_.empty(); }
    void finish()
    {
        if (pooled_ > 0) {
            WorkerPool::shared().finish();
            pooled_ = 0;
        }
        own_.clear();
    }

private:
    std::size_t pooled_ = 0;
    std::vector<std::jthread> own_;
};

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
    const std::function<void()> run = [&] {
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
        Helpers helpers(threads - 1, run);
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void runAlongside(std::size_t parts, const std::function<void(std::size_t)>& work, const std::function<void()>& meanwhile)
{
    std::atomic<std::size_t> next {0};
    const std::function<void()> run = [&] {
        for (std::size_t part; (part = next.fetch_add(1)) < parts;)
            work(part);
    };
    Helpers helpers(std::min(parallelThreadCount() > 1 ? parallelThreadCount() - 1 : 0, parts), run);
    if (helpers.alone())
        run();
    meanwhile();
    // Parts no helper reached yet are done here rather than waited for.
    run();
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
    // little more than one chunk per worker keeps them busy while the consumer writes; past
    // ten, more slots only hold more text in memory, as the consumer is the slower side.
    const std::size_t window = std::min<std::size_t>(workers + 2, 10);
    struct Slot {
        std::string text;
        bool ready = false;
    };
    std::vector<Slot> slots(window);
    std::mutex lock;
    // Each side wakes only the other: a finished chunk the consumer, a freed slot one worker.
    std::condition_variable roomForMore, chunkReady;
    std::size_t nextToProduce = 0, nextToConsume = 0;
    bool stopping = false;
    std::exception_ptr failure;

    const auto work = [&] {
        std::unique_lock guard(lock);
        while (true) {
            roomForMore.wait(guard, [&] { return stopping || nextToProduce >= chunks || nextToProduce < nextToConsume + window; });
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
            slot.text = std::move(text);
            slot.ready = true;
            if (thrown) {
                if (!failure)
                    failure = thrown;
                stopping = true;
                roomForMore.notify_all();
                chunkReady.notify_one();
            } else if (chunk == nextToConsume) {
                chunkReady.notify_one();
            }
        }
    };
    const std::function<void()> produceChunks = work;
    Helpers helpers(workers, produceChunks);
    if (helpers.alone()) {
        serially();
        return;
    }

    std::exception_ptr consumeFailure;
    {
        std::unique_lock guard(lock);
        while (nextToConsume < chunks) {
            Slot& slot = slots[nextToConsume % window];
            chunkReady.wait(guard, [&] { return slot.ready || stopping; });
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
                roomForMore.notify_all();
                break;
            }
            slot.ready = false;
            ++nextToConsume;
            roomForMore.notify_one();
        }
        // Workers still waiting for room are released: there is nothing left to make.
        stopping = true;
        roomForMore.notify_all();
    }
    helpers.finish();
    if (failure)
        std::rethrow_exception(failure);
    if (consumeFailure)
        std::rethrow_exception(consumeFailure);
}

}  // namespace corvale
