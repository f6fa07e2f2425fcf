#pragma once

#include <QDialog>

#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvale {

// The prompt for an archive's password, in its two wordings (first request, and after a
// wrong password). The field is masked and has the focus from the start. What is typed is
// handed to the run and cleared from the field at once; it is never shown or written down.
class PasswordPrompt : public QDialog {
    Q_OBJECT

public:
    PasswordPrompt(const std::filesystem::path& archive, bool wrong, QWidget* parent = nullptr);

    static QString messageFor(const std::filesystem::path& archive);
    static QString informativeFor(bool wrong);

    QLineEdit* passwordField() const { return field_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* informativeLabel() const { return informative_; }
    QPushButton* extractButton() const { return extract_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The text typed, emptied from the field by the same call.
    QString takePassword();

private:
    QLabel* message_;
    QLabel* informative_;
    QLineEdit* field_;
    QPushButton* extract_;
    QPushButton* cancel_;
};

}  // namespace corvale
