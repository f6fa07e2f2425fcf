#include "Corvale/ExtractionRunner.h"

#include "ArchiveCore/FailureDescription.h"
#include "Extraction/ExtractionReport.h"
#include "Platform/Core/Logging.h"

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

RunOutcome ExtractionRunner::runSequence(ExtractionInteraction& interaction)
{
    return ExtractionRun(interaction, settings_).run(archive_, items_);
}

void ExtractionRunner::reportUnexpected(const std::exception_ptr& error)
{
    const ExtractionReport report = extractionReport(archive_, error);
    logPlain(QStringLiteral("Corvale: extraction run failed: %1").arg(QString::fromStdString(describeFailure(error).title)));
    try {
        interaction_.report(report);
    } catch (...) {
        // Nothing is left that could say it.
    }
}

void ExtractionRunner::start()
{
    thread_ = std::thread([this] {
        RunOutcome outcome = RunOutcome::failed;
        try {
            outcome = runSequence(interaction_);
        } catch (...) {
            // The run reports the failures of the extraction itself. Anything else must not
            // take the application down with it, nor end the run without a word.
            reportUnexpected(std::current_exception());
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
