#pragma once

#include "Corvale/MainThreadInteraction.h"
#include "Corvale/RunWindows.h"
#include "Extraction/ExtractionRun.h"
#include "Extraction/ExtractorSettings.h"

#include <QObject>

#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace corvale {

// One extraction run of the application: the run's sequence on a thread of its own, its
// windows on the main thread. `finished` comes on the main thread once the sequence has
// ended and its thread is gone.
class ExtractionRunner : public QObject {
    Q_OBJECT

public:
    ExtractionRunner(std::filesystem::path archive, std::vector<std::string> items, ExtractorSettings settings, QObject* parent = nullptr);
    // Cancels what the run is asking and waits for its thread, which finishes any writing
    // under way first.
    ~ExtractionRunner() override;

    void start();
    RunWindows& windows() { return windows_; }

signals:
    void finished(corvale::RunOutcome outcome);

protected:
    // The run's sequence, on the run's thread; tests put one of their own here.
    virtual RunOutcome runSequence(ExtractionInteraction& interaction);

private:
    // Logs an error that escaped the run and reports it as a failed run.
    void reportUnexpected(const std::exception_ptr& error);

    std::filesystem::path archive_;
    std::vector<std::string> items_;
    ExtractorSettings settings_;
    RunWindows windows_;
    MainThreadInteraction interaction_;
    std::thread thread_;
};

}  // namespace corvale
