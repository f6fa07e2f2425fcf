/*
 * Opens the dialogs and the progress panel of a run, and turns each dialog's finished signal into
 * a call of the callback given for it. The windows have no parent and delete themselves on close.
 * The guarded pointers then become null, which is how closeAll() and closeProgress() know what is
 * left to close.
 */
#include "Corvale/RunWindows.h"

#include "Corvale/DestinationPanel.h"
#include "Corvale/PasswordPrompt.h"
#include "Corvale/ProgressWindow.h"
#include "Platform/Core/Localized.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

namespace corvale {

namespace {

void bringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

}  // namespace

RunWindows::RunWindows(QObject* parent) : QObject(parent) {}

// Open questions are still answered here: closeAll() rejects their dialogs, so the callbacks run
// during destruction and what they capture must still be alive.
RunWindows::~RunWindows() { closeAll(); }

void RunWindows::chooseDestination(const std::filesystem::path& archive, bool itemsSelected,
                                   std::function<void(std::optional<std::filesystem::path>)> answer)
{
    auto* panel = new DestinationPanel(archive, itemsSelected);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    destination_ = panel;
    // The captured panel is still valid in this handler, since deletion on close waits for the
    // event loop.
    connect(panel, &QDialog::finished, this, [panel, answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted ? panel->chosenFolder() : std::nullopt);
    });
    panel->open();
    bringToFront(panel);
}

void RunWindows::askPassword(const std::filesystem::path& archive, bool wrong, std::function<void(std::optional<std::string>)> answer)
{
    auto* prompt = new PasswordPrompt(archive, wrong);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    password_ = prompt;
    connect(prompt, &QDialog::finished, this, [prompt, answer = std::move(answer)](int result) {
        // Taken out of the field whatever the button, so that no copy stays in the window.
        const QString password = prompt->takePassword();
        // Accepting an empty field gives an empty string, which is not the nullopt of a cancel.
        if (result == QDialog::Accepted)
            answer(password.toStdString());
        else
            answer(std::nullopt);
    });
    prompt->open();
    bringToFront(prompt);
    prompt->passwordField()->setFocus();
}

void RunWindows::showProgress(const QString& text)
{
    // progress_ holds one window, which the user cannot close: replacing it unfinished would leave
    // the old one on screen.
    closeProgress();
    auto* window = new ProgressWindow(text);
    window->setAttribute(Qt::WA_DeleteOnClose);
    progress_ = window;
    window->present();
}

void RunWindows::closeProgress()
{
    if (progress_)
        progress_->finish();
}

void RunWindows::report(const ExtractionReport& report, std::function<void()> dismissed)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Corvale"), localized(report.localizableMessage), QMessageBox::Ok);
    alert->setInformativeText(localizedLines(report.localizableInformative));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert_ = alert;
    connect(alert, &QDialog::finished, this, [dismissed = std::move(dismissed)] { dismissed(); });
    alert->open();
    bringToFront(alert);
}

void RunWindows::closeAll()
{
    // reject() emits finished, so a destination or password callback gets nullopt and the alert's
    // `dismissed` runs.
    for (QDialog* dialog : std::initializer_list<QDialog*>{destination_, password_, alert_})
        if (dialog)
            dialog->reject();
    closeProgress();
}

}  // namespace corvale
