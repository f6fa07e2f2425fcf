/*
 * Builds the password dialog in its constructor and leaves showing it to the caller. The two
 * buttons end it through accept or reject, and the typed text stays in the field until
 * takePassword fetches it. The message texts are static functions of their arguments, so they can
 * be had without a dialog.
 */
#include "Corvale/PasswordPrompt.h"

#include "Corvale/AppText.h"
#include "Platform/Core/PathConversion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvale {

PasswordPrompt::PasswordPrompt(const std::filesystem::path& archive, bool wrong, QWidget* parent)
    : QDialog(parent)
    , message_(new QLabel(messageFor(archive), this))
    , informative_(new QLabel(informativeFor(wrong), this))
    , field_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Corvale"));
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setWordWrap(true);
    informative_->setWordWrap(true);
    field_->setEchoMode(QLineEdit::Password);
    // The fixed field fits the dialog's width: 320 less the side margins of 20 each leaves 280 for
    // its 260.
    field_->setFixedSize(260, 24);
    // Nothing typed here may linger in the toolkit's undo history or a selection.
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* buttons = new QDialogButtonBox(this);
    extract_ = buttons->addButton(AppText::tr("Extract"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(AppText::tr("Cancel"), QDialogButtonBox::RejectRole);
    // As the default button, Extract also answers the Enter key while the field has the focus.
    extract_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(message_);
    layout->addWidget(informative_);
    layout->addSpacing(4);
    layout->addWidget(field_);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setFixedWidth(320);
    field_->setFocus();
}

QString PasswordPrompt::messageFor(const std::filesystem::path& archive)
{
    // Only the last part of the path is shown: /data/a.zip is named as a.zip.
    return AppText::tr("“%1” is password-protected").arg(pathToQString(archive.filename()));
}

QString PasswordPrompt::informativeFor(bool wrong)
{
    return wrong ? AppText::tr("The password is incorrect. Try again.") : AppText::tr("Enter the password to extract its contents.");
}

QString PasswordPrompt::takePassword()
{
    // The text is read before the field is cleared, so a second call returns an empty string. The
    // caller then holds the password and decides how long it lives.
    const QString password = field_->text();
    field_->clear();
    return password;
}

}  // namespace corvale
