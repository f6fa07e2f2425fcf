#pragma once

#include "Extraction/ExtractionInteraction.h"

#include <QPointer>

#include <functional>
#include <mutex>

namespace corvale {

class RunWindows;

// The run's side of its windows: a run works on a thread of its own, and each question it
// asks hops to the main thread, where the window opens, while the run waits for the answer.
// The main thread itself never waits for a run. Once closed, every question is answered as
// if cancelled, at once.
class MainThreadInteraction : public ExtractionInteraction {
public:
    explicit MainThreadInteraction(RunWindows* windows);

    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path& archive, bool itemsSelected) override;
    std::optional<std::string> askPassword(const std::filesystem::path& archive, bool wrong) override;
    void showProgress(const LocalizableText& text, const ExtractionProgress& progress) override;
    void closeProgress() override;
    void report(const ExtractionReport& report) override;

    // Main thread: answers the question under way, if any, and every later one, with "cancel".
    void close();

private:
    template <typename T>
    T ask(std::function<void(RunWindows&, std::function<void(T)>)> open, T cancelled);
    void post(std::function<void(RunWindows&)> work);

    QPointer<RunWindows> windows_;
    std::mutex lock_;
    bool closed_ = false;
    std::function<void()> cancelPending_;
};

}  // namespace corvale
