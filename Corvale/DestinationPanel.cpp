#include "Corvale/DestinationPanel.h"

#include "Corvale/AppText.h"
#include "Corvale/HandedCopies.h"
#include "Platform/Core/PathConversion.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace corvale {

DestinationPanel::DestinationPanel(const std::filesystem::path& archive, bool itemsSelected, QWidget* parent)
    : QFileDialog(parent), message_(new QLabel(messageFor(itemsSelected), this))
{
    setWindowTitle(titleFor(archive));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, AppText::tr("Extract"));
    // A copy of an archive from inside another one lies in a private folder, where nobody
    // means to extract anything.
    setDirectory(HandedCopies().isCopy(archive) ? QDir::homePath() : pathToQString(archive.parent_path()));
    message_->setWordWrap(true);
    // The dialog lays itself out on a grid; the message takes a row of its own across it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(message_, grid->rowCount(), 0, 1, grid->columnCount());
}

std::optional<std::filesystem::path> DestinationPanel::chosenFolder() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return qStringToPath(chosen.front());
}

QString DestinationPanel::titleFor(const std::filesystem::path& archive)
{
    return AppText::tr("Extract “%1”").arg(pathToQString(archive.filename()));
}

QString DestinationPanel::messageFor(bool itemsSelected)
{
    return itemsSelected ? AppText::tr("Choose where to extract the selected items.")
                         : AppText::tr("Choose where to extract the archive. A folder named after it will be created.");
}

void DestinationPanel::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    // Typing goes to the name field from the start, so that a folder can be typed as a path;
    // the dialog would give the keyboard to its folder list.
    QTimer::singleShot(0, this, [this] {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace corvale
