#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>

class QFileDialog;
class QLabel;

namespace corvale {

// The folder panel of an extraction run: folders only, new folders allowed, one folder,
// opening in the archive's folder, with "Extract" as its button. The toolkit's own file
// dialog sits inside it so that the message can stand above the folder list.
class DestinationPanel : public QDialog {
    Q_OBJECT

public:
    DestinationPanel(const std::filesystem::path& archive, bool itemsSelected, QWidget* parent = nullptr);

    static QString titleFor(const std::filesystem::path& archive);
    static QString messageFor(bool itemsSelected);

    QFileDialog* fileDialog() const { return fileDialog_; }
    QLabel* messageLabel() const { return message_; }
    // The folder chosen; none until the panel was accepted.
    const std::optional<std::filesystem::path>& chosenFolder() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFileDialog* fileDialog_;
    QLabel* message_;
    std::optional<std::filesystem::path> chosen_;
};

}  // namespace corvale
