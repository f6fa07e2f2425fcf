#pragma once

#include "Corvale/DestinationPanel.h"
#include "Corvale/PasswordPrompt.h"
#include "Corvale/ProgressWindow.h"
#include "Extraction/ExtractionReport.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvale {

// The windows of one extraction run, on the main thread. Each question opens its window
// without a nested event loop and hands the answer to `answer` when the user has given it,
// so that the windows of several runs stay usable side by side.
class RunWindows : public QObject {
    Q_OBJECT

public:
    explicit RunWindows(QObject* parent = nullptr);
    ~RunWindows() override;

    void chooseDestination(const std::filesystem::path& archive, bool itemsSelected,
                           std::function<void(std::optional<std::filesystem::path>)> answer);
    void askPassword(const std::filesystem::path& archive, bool wrong, std::function<void(std::optional<std::string>)> answer);
    void showProgress(const QString& text);
    void closeProgress();
    void report(const ExtractionReport& report, std::function<void()> dismissed);
    // Closes whatever is open, as if cancelled.
    void closeAll();

    DestinationPanel* destinationPanel() const { return destination_; }
    PasswordPrompt* passwordPrompt() const { return password_; }
    ProgressWindow* progressWindow() const { return progress_; }
    QMessageBox* alert() const { return alert_; }

private:
    QPointer<DestinationPanel> destination_;
    QPointer<PasswordPrompt> password_;
    QPointer<ProgressWindow> progress_;
    QPointer<QMessageBox> alert_;
};

}  // namespace corvale
