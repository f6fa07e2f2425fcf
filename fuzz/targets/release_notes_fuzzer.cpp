// The release notes' lines and their rendering, on any notes and version: lines hold no line
// break, no white space at either end and no direction control; the rendering has a heading
// per release and a paragraph per line, and nothing in it can reorder the text around it.

#include "fuzz/FuzzSupport.h"

#include "Corvale/ReleaseNotes.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

using namespace corvale;

namespace {

bool isLineBreak(char16_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isEmbeddingOrOverride(char16_t c) { return c >= 0x202A && c <= 0x202E; }

void checkLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        fuzz::check(!line.isEmpty(), "an empty line kept");
        fuzz::check(!line.front().isSpace() && !line.back().isSpace(), "a line not trimmed");
        for (const QChar c : line) {
            fuzz::check(!isLineBreak(c.unicode()), "a line break inside a line");
            fuzz::check(!isEmbeddingOrOverride(c.unicode()) && !(c.unicode() >= 0x2066 && c.unicode() <= 0x2069),
                        "a direction control left in a line");
        }
    }
}

// Every isolate is closed in its own paragraph, and no embedding or override is left.
void checkDirections(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int open = 0;
        for (const QChar c : block.text()) {
            fuzz::check(!isEmbeddingOrOverride(c.unicode()), "an embedding or override in the rendering");
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
                ++open;
            if (c.unicode() == 0x2069) {
                fuzz::check(open > 0, "an isolate closed that was never opened");
                --open;
            }
        }
        fuzz::check(open == 0, "an isolate left open");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "release_notes_fuzzer";
    static char* argv[] = {name, nullptr};
    // Fonts need an application; it lives as long as the process.
    static QGuiApplication application(argc, argv);
    return 0;
}

// Releases separated by 0xFF: a flags byte (bit 0: critical), the version, a 0xFE byte, the
// notes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<UpdateRelease> releases;
    int expectedBlocks = 0;
    for (const QByteArray& part : bytes.split('\xff')) {
        if (part.isEmpty() || releases.size() >= 8)
            continue;
        const qsizetype split = part.indexOf('\xfe', 1);
        UpdateRelease release;
        release.critical = part[0] & 1;
        release.build = part[0] >> 1;
        release.version = QString::fromUtf8(part.mid(1, split < 0 ? -1 : split - 1));
        release.notes = split < 0 ? QString() : QString::fromUtf8(part.mid(split + 1));
        const QStringList lines = ReleaseNotes::lines(release.notes);
        checkLines(lines);
        expectedBlocks += 1 + int(lines.size());
        releases.append(release);
    }
    if (releases.isEmpty())
        return 0;

    QTextDocument document;
    ReleaseNotes::render(document, releases, QColor(Qt::red));
    fuzz::check(document.blockCount() == expectedBlocks, "a heading or a line lost or made up");
    checkDirections(document);
    QTextBlock block = document.begin();
    for (const UpdateRelease& release : releases) {
        fuzz::check(block.text().startsWith(QLatin1String("Version ")), "a release without its heading");
        if (release.critical)
            fuzz::check(block.text().endsWith(QLatin1String("CRITICAL")), "a critical release without its mark");
        block = block.next();
        for (const QString& line : ReleaseNotes::lines(release.notes)) {
            if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* ")))
                fuzz::check(block.text() == QStringLiteral("\u2022  ") + line.mid(2), "a bullet line changed");
            else if (!line.startsWith(QLatin1Char('#')))
                fuzz::check(block.text() == line, "a plain line changed");
            block = block.next();
        }
    }
    return 0;
}
