/*
 * Carries paths between bytes and QString without losing bytes that are not valid UTF-8.
 * pathToQString() decodes the valid runs and turns each other byte into a lone surrogate;
 * qStringToPath() encodes the text between those and puts the bytes back.
 */
#include "Platform/Core/PathConversion.h"

#include "ArchiveCore/Utf8Repair.h"

#include <QFile>

#include <string>
#include <string_view>

namespace corvale {

namespace {

constexpr char16_t escapeBase = 0xDC00;

bool isEscapedByte(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    // A low surrogate after a high one is half of an ordinary character: U+1F480 is D83D DC80, and
    // that DC80 is not an escaped 0x80.
    const bool pairedLow = at > 0 && QChar::isHighSurrogate(text[at - 1].unicode());
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF && !pairedLow;
}

}  // namespace

QString pathToQString(const std::filesystem::path& path)
{
    const std::string_view bytes = path.native();
    QString text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t valid = validUtf8Prefix(bytes.substr(at));
        text += QFile::decodeName(QByteArray(bytes.data() + at, static_cast<qsizetype>(valid)));
        at += valid;
        // Bytes left here mean the prefix stopped at a bad one: 0xE9 becomes U+DCE9. Stepping past
        // it keeps the loop moving when valid is 0.
        if (at < bytes.size())
            text += QChar(static_cast<char16_t>(escapeBase + static_cast<unsigned char>(bytes[at++])));
    }
    return text;
}

std::filesystem::path qStringToPath(const QString& text)
{
    std::string bytes;
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype end) {
        const QByteArray run = QFile::encodeName(text.mid(runStart, end - runStart));
        bytes.append(run.constData(), static_cast<std::size_t>(run.size()));
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isEscapedByte(text, at))
            continue;
        endRun(at);
        bytes += static_cast<char>(text[at].unicode() - escapeBase);
        runStart = at + 1;
    }
    endRun(text.size());
    return std::filesystem::path(std::move(bytes));
}

}  // namespace corvale
