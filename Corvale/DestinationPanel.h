#pragma once

#include <QFileDialog>

#include <filesystem>
#include <optional>

class QLabel;

namespace corvale {

// The folder panel of an extraction run: the toolkit's own file dialog (so that it looks the
// same on every desktop and can carry the message), folders only, new folders allowed, one
// folder, opening in the archive's folder, with "Extract" as its button and the name field
// taking what is typed.
class DestinationPanel : public QFileDialog {
    Q_OBJECT

public:
    DestinationPanel(const std::filesystem::path& archive, bool itemsSelected, QWidget* parent = nullptr);

    static QString titleFor(const std::filesystem::path& archive);
    static QString messageFor(bool itemsSelected);

    QFileDialog* fileDialog() { return this; }
    QLabel* messageLabel() const { return message_; }
    // The folder chosen; none unless the panel was accepted.
    std::optional<std::filesystem::path> chosenFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* message_;
};

}  // namespace corvale
