#pragma once

#include "Extraction/ExtractionInteraction.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvale::cli {

// The terminal's side of an extraction run: the folder comes from the command line, the
// password from the terminal (typed without echo) or from one line of standard input, the
// report goes to standard error, and a progress line shows while the engine works when
// standard error is a terminal.
class TerminalInteraction : public ExtractionInteraction {
public:
    enum class PasswordSource { terminal, standardInput };

    TerminalInteraction(std::filesystem::path destination, PasswordSource passwordSource);
    ~TerminalInteraction() override;

    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path& archive, bool itemsSelected) override;
    std::optional<std::string> askPassword(const std::filesystem::path& archive, bool wrong) override;
    void showProgress(const LocalizableText& text, const ExtractionProgress& progress) override;
    void closeProgress() override;
    void report(const ExtractionReport& report) override;

    // The two lines a prompt starts with.
    static std::string promptText(const std::filesystem::path& archive, bool wrong);

private:
    std::optional<std::string> readPasswordFromStandardInput();
    std::optional<std::string> readPasswordFromTerminal(const std::filesystem::path& archive, bool wrong);
    void drawProgress(const std::string& text, const ExtractionProgress& progress);

    std::filesystem::path destination_;
    PasswordSource passwordSource_;
    std::thread progressThread_;
    std::mutex progressLock_;
    std::condition_variable progressWake_;
    bool progressDone_ = false;
};

}  // namespace corvale::cli
