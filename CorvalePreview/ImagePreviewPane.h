#pragma once

#include "ArchiveCore/NestedArchive.h"

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;

namespace corvale {

class CapsuleButton;
class HoverButton;
class OutlineBox;
class PaneTextLine;
class PictureView;
class SeparatorLine;
class Spinner;
struct LoadedPicture;

// The controller's own look-ups, handed to the pane so that the pane's kind texts, icons and
// sizes come out of the same caches as the table's.
struct PaneDescriptions {
    std::function<QString(const ArchiveNode& node)> kindText;
    std::function<QIcon(const QString& lowerCaseExtension, bool isFolder)> iconFor;
    std::function<QString(std::uint64_t byteCount)> sizeText;
    std::function<QString(ArchiveTime date)> dateText;
};

// The side pane that describes the browser's selection: a prompt, a summary of several rows,
// the icon of a folder or file, or the picture itself decoded in the background.
//
// Its owner drives it with plain calls; the pane reports nothing but the clicks of its close
// button and of its "Open" button, which shows under a single file.
//
// The pane owns the picture load (its CancellationFlag and its watcher); a load whose flag was
// set, or which was superseded by a later showSelection, never touches the pane.
class ImagePreviewPane : public QWidget {
    Q_OBJECT

public:
    enum class Display { placeholder, loading, summary, icon, picture };

    static constexpr int paneWidth = 260;
    static constexpr int iconSide = 128;

    explicit ImagePreviewPane(QWidget* parent = nullptr);
    ~ImagePreviewPane() override;

    void setDescriptions(PaneDescriptions descriptions);

    // The selected rows' nodes, in ascending row order, only rows that exist; the archive the
    // tree was read from. Supersedes a load in progress before anything else.
    void showSelection(const std::vector<NodeRef>& selection, const std::filesystem::path& archive);
    // The same for an archive inside another one, read where the chain's last archive lies.
    void showSelection(const std::vector<NodeRef>& selection, const NestedArchive& archive);

    // Sets the running load's flag so that its result is dropped; a libarchive read stops early.
    void cancelLoad();

    void showPlaceholder(const QString& text);
    void showLoading();

    // Height of the header band, so that its line continues the table's header line.
    void setHeaderHeight(int height);
    int headerHeight() const { return headerHeight_; }

    QAbstractButton* closeButton() const;
    QAbstractButton* openButton() const;

    bool isPicture(const ArchiveNode& node) const;
    QString infoText(const ArchiveNode& node) const;
    QString modifiedText(ArchiveTime date) const;

    // What is on screen, for tests, benchmarks and screenshots.
    Display display() const { return display_; }
    bool isLoadPending() const;
    bool isImageHeightCapped() const { return imageMaxHeightActive_; }
    QImage shownImage() const;
    QRect imageRect() const;
    QString nameText() const;
    QString infoLabelText() const;
    QString detailText() const;
    QString placeholderText() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Load;

    void buildViews();
    void applyFonts();
    void applyColours();
    void layoutViews();

    void showSummary(const std::vector<NodeRef>& selection);
    void showNode(const NodeRef& node, const NestedArchive& archive);
    void startLoad(const NodeRef& node, const NestedArchive& archive, const QString& info,
                   const QString& dateText, const QIcon& icon);
    void applyLoad(const std::shared_ptr<Load>& load, const std::optional<LoadedPicture>& result);
    void showIcon(const QIcon& icon, const QString& name, const QString& info, const QString& date, bool openable);
    void showPicture(const LoadedPicture& picture, const QString& name, const QString& info, const QString& date);
    void showTexts(const QString& name, const QString& info, const QString& date, bool openable);
    void hideDetails();

    QString sizeText(std::uint64_t byteCount) const;

    PaneDescriptions descriptions_;
    int headerHeight_ = 28;
    bool imageMaxHeightActive_ = false;
    Display display_ = Display::placeholder;

    PaneTextLine* title_ = nullptr;
    HoverButton* closeButton_ = nullptr;
    PictureView* imageView_ = nullptr;
    PaneTextLine* nameLabel_ = nullptr;
    PaneTextLine* infoLabel_ = nullptr;
    PaneTextLine* detailLabel_ = nullptr;
    CapsuleButton* openButton_ = nullptr;
    QLabel* arrowHint_ = nullptr;
    OutlineBox* hintBox_ = nullptr;
    QLabel* placeholder_ = nullptr;
    Spinner* spinner_ = nullptr;
    SeparatorLine* headerLine_ = nullptr;
    SeparatorLine* leadingLine_ = nullptr;

    std::shared_ptr<Load> load_;
};

}  // namespace corvale
