#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"
#include "CorvalePreview/ScratchExtraction.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>

namespace corvale {

class ScratchFolder;

// "Open" on a file of the archive: the member is written whole into the preview's private
// folder under its own name, off the main thread, and handed to the desktop's default
// application for its type. One at a time; a later one, Escape or leaving the preview cancels
// the one that runs, and a cancelled or failed one opens nothing.
class MemberOpener : public QObject {
    Q_OBJECT
public:
    // How long an open may take before it counts as large and shows the spinner.
    static constexpr int spinnerDelayMilliseconds = 300;

    using Launch = std::function<bool(const QUrl& url)>;

    explicit MemberOpener(QObject* parent = nullptr);
    ~MemberOpener() override;

    // A file that can be written out on its own: no folder, no link (whose target is not
    // there to open).
    static bool canOpen(const ArchiveNode& node);

    // QDesktopServices::openUrl unless told otherwise.
    void setLaunch(Launch launch) { launch_ = std::move(launch); }

    // Starts writing out `file` of `archive`; an encrypted member ends at once with
    // passwordRequired, as it cannot be written without the password. The write holds the
    // private folder until it ends, so that the folder goes only once nothing writes in it.
    void open(const std::filesystem::path& archive, const NodeRef& file, std::shared_ptr<ScratchFolder> privateFolder);
    // The running open, if any, ends without a word.
    void cancel();
    bool isRunning() const { return bool(flag_); }

signals:
    // The open has run long enough to show that it works.
    void spinnerWanted(const QString& name);
    // It ended: opened, cancelled, or why not. `path` is the written file, when there is one.
    void finished(ScratchExtraction::Outcome outcome, const QString& name, const ExtractionReport& report, const QString& path);

private:
    void apply(const CancellationFlagRef& flag, const QString& name, const ScratchExtraction::Result& result);

    Launch launch_;
    CancellationFlagRef flag_;
    QString name_;
    QTimer spinnerTimer_;
};

}  // namespace corvale
