/*
 * Runs an extraction on a worker thread and hands its outcome back through a queued call, which
 * joins the worker before emitting the signal.
 */
#include "Corvale/ExtractionRunner.h"

namespace corvale {

ExtractionRunner::ExtractionRunner(std::filesystem::path archive, std::vector<std::string> items, ExtractorSettings settings, QObject* parent)
    : QObject(parent)
    , archive_(std::move(archive))
    , items_(std::move(items))
    , settings_(std::move(settings))
    , interaction_(&windows_)
{
}

ExtractionRunner::~ExtractionRunner()
{
    // Closing must precede the join: a worker waiting for an answer would otherwise never end,
    // since this thread is blocked in the join and cannot deliver one.
    interaction_.close();
    windows_.closeAll();
    if (thread_.joinable())
        thread_.join();
}

void ExtractionRunner::start()
{
    thread_ = std::thread([this] {
        RunOutcome outcome = RunOutcome::failed;
        try {
            outcome = ExtractionRun(interaction_, settings_).run(archive_, items_);
        } catch (...) {
            // The run reports every failure itself; anything else must not take the
            // application down with it.
        }
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                if (thread_.joinable())
                    thread_.join();
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace corvale
