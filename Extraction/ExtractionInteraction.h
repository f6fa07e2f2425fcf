#pragma once

#include "Extraction/ExtractionProgress.h"
#include "Extraction/ExtractionReport.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvale {

// Everything an extraction run needs from its user. The application puts its panels and
// alerts behind it, corvale-cli the terminal, the tests a script of answers; the run itself
// is written once, over this.
class ExtractionInteraction {
public:
    virtual ~ExtractionInteraction() = default;

    // The folder to extract into; none when the user cancels.
    virtual std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path& archive, bool itemsSelected) = 0;
    // A password, possibly empty; none when the user cancels or nobody can be asked.
    virtual std::optional<std::string> askPassword(const std::filesystem::path& archive, bool wrong) = 0;

    // The progress display for one extraction call. `progress` stays valid until
    // closeProgress and may be read from any thread.
    virtual void showProgress(const LocalizableText& text, const ExtractionProgress& progress) = 0;
    virtual void closeProgress() = 0;

    // A failed run's alert; returns when the user has seen it.
    virtual void report(const ExtractionReport& report) = 0;

    // Runs a writer or a tool and returns when it has finished, passing its exception on.
    // By default `work` runs right here, on the thread of the run: the application gives each
    // run a thread of its own, so its main thread keeps serving events meanwhile, and
    // corvale-cli has nothing else to do. `work` touches nothing of the interaction, so an
    // override may run it on any thread.
    virtual void runBlocking(const std::function<void()>& work) { work(); }
};

}  // namespace corvale
