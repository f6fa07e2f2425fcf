/*
 * Carries calls from the run's thread to the windows as queued events on the main thread.
 * Questions and reports go through ask, which blocks the run until a value is delivered; progress
 * goes through post, which returns at once. The lock guards closed_ and cancelPending_, the two
 * members that close shares with the run.
 */
#include "Corvale/MainThreadInteraction.h"

#include "Corvale/RunWindows.h"
#include "Platform/Core/Localized.h"
#include "Platform/Core/Logging.h"

#include <future>

namespace corvale {

MainThreadInteraction::MainThreadInteraction(RunWindows* windows) : windows_(windows) {}

// Must not be called on the main thread: the queued call could then never run, and the wait would
// not end. There is one slot for a pending cancel, so one question may be open at a time. The
// promise is shared with the callbacks because a late answer can arrive after ask has returned.
template <typename T>
T MainThreadInteraction::ask(std::function<void(RunWindows&, std::function<void(T)>)> open, T cancelled)
{
    auto promise = std::make_shared<std::promise<T>>();
    auto once = std::make_shared<std::once_flag>();
    // The window's answer and a close may both arrive; the first one counts.
    std::function<void(T)> deliver = [promise, once](T value) {
        std::call_once(*once, [&] { promise->set_value(std::move(value)); });
    };
    std::future<T> answer = promise->get_future();
    {
        const std::lock_guard guard(lock_);
        if (closed_)
            return cancelled;
        // Set under the same lock as the check of closed_. A close therefore either comes first
        // and is seen above, or finds this cancel and wakes the run; it cannot slip in between.
        cancelPending_ = [deliver, cancelled] { deliver(cancelled); };
    }
    QMetaObject::invokeMethod(
        windows_.data(),
        [windows = windows_, open = std::move(open), deliver] {
            if (windows)
                open(*windows, deliver);
        },
        Qt::QueuedConnection);
    T value = answer.get();
    const std::lock_guard guard(lock_);
    cancelPending_ = nullptr;
    return value;
}

void MainThreadInteraction::post(std::function<void(RunWindows&)> work)
{
    {
        const std::lock_guard guard(lock_);
        if (closed_)
            return;
    }
    // Queued calls from one thread arrive in order, so a closeProgress posted after a showProgress
    // also runs after it.
    QMetaObject::invokeMethod(
        windows_.data(),
        [windows = windows_, work = std::move(work)] {
            if (windows)
                work(*windows);
        },
        Qt::QueuedConnection);
}

std::optional<std::filesystem::path> MainThreadInteraction::chooseDestination(const std::filesystem::path& archive, bool itemsSelected)
{
    using Answer = std::optional<std::filesystem::path>;
    return ask<Answer>([archive, itemsSelected](RunWindows& windows, std::function<void(Answer)> answer) {
        windows.chooseDestination(archive, itemsSelected, std::move(answer));
    }, std::nullopt);
}

std::optional<std::string> MainThreadInteraction::askPassword(const std::filesystem::path& archive, bool wrong)
{
    using Answer = std::optional<std::string>;
    return ask<Answer>([archive, wrong](RunWindows& windows, std::function<void(Answer)> answer) {
        windows.askPassword(archive, wrong, std::move(answer));
    }, std::nullopt);
}

void MainThreadInteraction::showProgress(const LocalizableText& text, const ExtractionProgress&)
{
    // The panel shows no counts, so nothing of `progress` needs to cross.
    post([text](RunWindows& windows) { windows.showProgress(localized(text)); });
}

void MainThreadInteraction::closeProgress()
{
    post([](RunWindows& windows) { windows.closeProgress(); });
}

void MainThreadInteraction::report(const ExtractionReport& report)
{
    if (report.logLine)
        logPlain(QString::fromStdString(*report.logLine));
    // The answer carries nothing and is dropped; asking makes the run wait until the report is
    // dismissed. After a close it returns at once, with the log line already written.
    ask<bool>([report](RunWindows& windows, std::function<void(bool)> dismissed) {
        windows.report(report, [dismissed] { dismissed(true); });
    }, true);
}

void MainThreadInteraction::close()
{
    std::function<void()> cancel;
    {
        const std::lock_guard guard(lock_);
        closed_ = true;
        cancel = std::move(cancelPending_);
    }
    // Called with the lock released, so the woken run can take it straight away to clear its slot.
    if (cancel)
        cancel();
}

}  // namespace corvale
