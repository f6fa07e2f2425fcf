#pragma once

#include "ArchiveCore/CancellationFlag.h"
#include "CorvalePreview/ScratchExtraction.h"

#include <QFuture>
#include <QMimeData>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvale {

class ScratchFolder;

// The rows dragged out of the table, as a file manager takes files: a text/uri-list of the
// members written into the preview's private folder under their own names. The write starts
// on the pool with the drag; a drop target that asks for the list waits until the files are
// whole, and one whose write failed or was cancelled gets none, so nothing half-written is
// ever copied.
class DraggedRows : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* uriListType = "text/uri-list";

    DraggedRows(const std::filesystem::path& archive, std::vector<std::string> items, std::shared_ptr<ScratchFolder> privateFolder);
    ~DraggedRows() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // The write, for the reports once the drag has ended, and its flag, which stops it when
    // nothing was dropped. Both may outlive the drag and its data.
    QFuture<ScratchExtraction::Result> write() const { return write_; }
    const CancellationFlagRef& cancellation() const { return flag_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    CancellationFlagRef flag_;
    mutable QFuture<ScratchExtraction::Result> write_;
};

}  // namespace corvale
