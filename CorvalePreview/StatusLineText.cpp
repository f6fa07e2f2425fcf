#include "CorvalePreview/StatusLineText.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "CorvalePreview/PreviewText.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/PercentFormatter.h"
#include "Platform/Core/SizeText.h"

#include <system_error>

namespace corvale::StatusLineText {

namespace {

QString countText(std::int64_t count, const char* one, const char* many)
{
    // One text per form, the number a placeholder of it, so that translations can move it.
    return count == 1 ? PreviewText::tr(one) : PreviewText::tr(many).arg(numberText(count));
}

}  // namespace

QString summary(const FolderTotals& totals, std::uint64_t compressed, const PercentFormatter& percent)
{
    QString text = countText(totals.fileCount, QT_TRANSLATE_NOOP("CorvalePreview", "1 file"), QT_TRANSLATE_NOOP("CorvalePreview", "%1 files"));
    if (totals.folderCount >= 1)
        text += QStringLiteral(", ") + countText(totals.folderCount, QT_TRANSLATE_NOOP("CorvalePreview", "1 folder"),
                                                    QT_TRANSLATE_NOOP("CorvalePreview", "%1 folders"));
    text += QStringLiteral(" \u00b7 ") + sizeText(totals.totalSize);

    const std::uint64_t total = totals.totalSize;
    if (total > 0 && compressed > 0 && compressed < total) {
        text += QStringLiteral(", ") + PreviewText::tr("%1 compressed").arg(sizeText(compressed));
        const double saving = 1.0 - double(compressed) / double(total);
        if (saving >= smallestShownSaving) {
            const QString shown = percent.text(-saving);
            if (!shown.isEmpty())
                text += QStringLiteral(" (") + shown + QStringLiteral(")");
        }
    }
    return text;
}

QString selection(qsizetype rowCount, std::uint64_t totalSize)
{
    if (rowCount <= 0)
        return {};
    return countText(rowCount, QT_TRANSLATE_NOOP("CorvalePreview", "1 selected"), QT_TRANSLATE_NOOP("CorvalePreview", "%1 selected"))
        + QStringLiteral(", ") + sizeText(totalSize);
}

std::uint64_t compressedSize(std::uint64_t zipCompressedTotal, const std::optional<std::filesystem::path>& archive)
{
    if (!archive)
        return 0;
    if (ArchiveFormat::of(*archive).isZip())
        return zipCompressedTotal;
    std::error_code error;
    // The overload with an error code does not throw, so a file that has gone missing yields 0.
    const auto size = std::filesystem::file_size(*archive, error);
    return error ? 0 : size;
}

QString extractionUnavailable()
{
    return PreviewText::tr("Extraction unavailable: open the Corvale app once, then retry.");
}

QString noSessionBus()
{
    return PreviewText::tr("Extraction unavailable: no session bus is running.");
}

QString handOffFailed()
{
    return PreviewText::tr("Extraction unavailable: Corvale could not be started. Retry, or reinstall it.");
}

}  // namespace corvale::StatusLineText
