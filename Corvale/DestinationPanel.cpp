#include "Corvale/DestinationPanel.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace corvale {

DestinationPanel::DestinationPanel(const std::filesystem::path& archive, bool itemsSelected, QWidget* parent)
    : QDialog(parent)
    , fileDialog_(new QFileDialog(this, Qt::Widget))
    , message_(new QLabel(messageFor(itemsSelected), this))
{
    setWindowTitle(titleFor(archive));
    fileDialog_->setOption(QFileDialog::DontUseNativeDialog);
    fileDialog_->setFileMode(QFileDialog::Directory);
    fileDialog_->setOption(QFileDialog::ShowDirsOnly);
    fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog_->setLabelText(QFileDialog::Accept, tr("Extract"));
    fileDialog_->setDirectory(QString::fromStdString(archive.parent_path().string()));
    message_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(fileDialog_);

    connect(fileDialog_, &QFileDialog::accepted, this, [this] {
        const QStringList chosen = fileDialog_->selectedFiles();
        if (!chosen.isEmpty())
            chosen_ = std::filesystem::path(chosen.front().toStdString());
        chosen_ ? accept() : reject();
    });
    connect(fileDialog_, &QFileDialog::rejected, this, &QDialog::reject);
    resize(720, 480);
}

void DestinationPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Typing goes to the name field from the start, so that a folder can be typed as a path;
    // the file dialog would give the focus to its folder list.
    QTimer::singleShot(0, this, [this] {
        if (auto* name = fileDialog_->findChild<QLineEdit*>())
            name->setFocus(Qt::OtherFocusReason);
    });
}

QString DestinationPanel::titleFor(const std::filesystem::path& archive)
{
    return tr("Extract “%1”").arg(QString::fromStdString(archive.filename().string()));
}

QString DestinationPanel::messageFor(bool itemsSelected)
{
    return itemsSelected ? tr("Choose where to extract the selected items.")
                         : tr("Choose where to extract the archive. A folder named after it will be created.");
}

}  // namespace corvale
