/*
 * Drives the preview pane with real archives written to a scratch folder and read back through the
 * same readers that list them. A test builds a zip or tar, selects nodes by path and compares what
 * the pane shows. Pictures load in the background, so the state right after select() is the one
 * before the result, and settle() has to run before the final state is checked. Fixed description
 * callbacks keep the texts independent of the desktop. The cases cover the size limit, unreadable
 * pictures, overtaken and cancelled loads, and the layout.
 */
#include "CorvalePreview/ImagePreviewPane.h"

#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "Platform/Core/SizeText.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <zlib.h>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ScratchFolder;
using test::ZipBuilder;
using Display = ImagePreviewPane::Display;

// 50 * 1024 * 1024 bytes, the largest picture the pane is expected to load. It is written out here
// apart from the pane's code, so a change of the limit there has to be repeated here.
constexpr std::uint64_t limit = 52428800;

std::string encoded(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 180));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return buffer.data().toStdString();
}

// PNG stores its chunk lengths and checksums with the highest byte first: 0x01020304 becomes the
// bytes 01 02 03 04.
std::string be32(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A valid PNG of exactly `total` bytes: private ancillary chunks, which decoders skip, fill
// the room before the end chunk (in pieces small enough that libpng does not complain).
std::string pngOfExactly(std::size_t total)
{
    std::string png = encoded({32, 24}, "png");
    // An empty chunk is nothing but these 4 + 4 + 4 bytes. The closing IEND chunk is empty too, so
    // the same number finds the place in front of it further down.
    const std::size_t overhead = 12;  // length, type, CRC
    // The arithmetic is unsigned, so total must exceed the small picture by at least the overhead
    // of every padding chunk.
    const std::size_t room = total - png.size();
    // For a total of 50 MiB the room is a little less than that, so the division gives 49 and
    // count is 50, which keeps each share under 1 MiB.
    const std::size_t count = room / (1 << 20) + 1;
    std::string padding;
    for (std::size_t i = 0; i < count; ++i) {
        // The overhead of all chunks is taken off first and the rest divided evenly; the first
        // chunk also takes the remainder. With 50 chunks that is 600 bytes of overhead plus room -
        // 600 bytes of data, exactly room.
        const std::size_t share = (room - overhead * count) / count + (i == 0 ? (room - overhead * count) % count : 0);
        const std::string body = "pdZe" + std::string(share, '\0');
        // The checksum covers the type and the data but not the length field, and the length
        // written below counts the data alone.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        padding += be32(std::uint32_t(share)) + body + be32(std::uint32_t(crc));
    }
    png.insert(png.size() - overhead, padding);
    return png;
}

const ArchiveNode* find(const NodeRef& root, std::string_view path)
{
    return root->descendant(path);
}

class ImagePreviewPaneTest : public ::testing::Test {
protected:
    // The descriptions give the kind, the icon, the size text and the date. The date is whole days
    // since the epoch, so no time zone or locale can change it: 1700000000 seconds is day 19675.
    ImagePreviewPaneTest()
    {
        pane.setDescriptions({
            [](const ArchiveNode& node) { return QString(node.isDirectory() ? "Folder" : "Document"); },
            [](const QString&, bool isFolder) {
                QPixmap pixmap(16, 16);
                pixmap.fill(isFolder ? Qt::blue : Qt::gray);
                return QIcon(pixmap);
            },
            [](std::uint64_t count) { return sizeText(count); },
            [](ArchiveTime time) { return QString("day %1").arg(time.secondsSinceEpoch() / 86400); },
        });
        pane.resize(ImagePreviewPane::paneWidth, 480);
    }

    void useZip(const ZipBuilder& zip)
    {
        archive = zip.write(folder / "fixture.zip");
        root = buildTree(readZipDirectory(archive));
    }

    void useTar(const std::vector<ArchiveMember>& members)
    {
        archive = folder / "fixture.tar.gz";
        test::writeArchive(archive, ArchiveLayout::tarGz, members);
        root = buildTree(listArchive(archive, ArchiveFormat::of(archive)));
    }

    std::vector<NodeRef> nodes(std::initializer_list<std::string_view> paths) const
    {
        std::vector<NodeRef> result;
        for (std::string_view path : paths) {
            const ArchiveNode* node = find(root, path);
            // googletest's ASSERT macros work only in functions returning void, so a missing path
            // is reported here and left out of the selection.
            EXPECT_TRUE(node) << path;
            if (node)
                result.push_back(shareNode(root, node));
        }
        return result;
    }

    void select(std::initializer_list<std::string_view> paths) { pane.showSelection(nodes(paths), archive); }

    // Every background load has run and its result, if any, has been offered to the pane.
    void settle()
    {
        // The workers have to finish first, because their results reach the pane only through this
        // thread's event loop, which the calls below then run.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ScratchFolder folder;
    std::filesystem::path archive;
    NodeRef root;
    // Declared last and so destroyed first, while the tree and the scratch folder still exist.
    ImagePreviewPane pane;
};

TEST_F(ImagePreviewPaneTest, StartsAskingForASelection)
{
    EXPECT_EQ(pane.display(), Display::placeholder);
    EXPECT_EQ(pane.placeholderText(), "Select a file");
    EXPECT_TRUE(pane.shownImage().isNull());
    EXPECT_EQ(pane.nameText(), "");
}

TEST_F(ImagePreviewPaneTest, ShowsEachKindOfSelection)
{
    const std::string photo = encoded({1600, 1200}, "jpeg");
    ZipBuilder zip;
    zip.add("photo.jpg", photo, 0);
    zip.add("notes.txt", "twelve bytes", 8);
    zip.add("docs/readme.md", "hello", 0);
    zip.add("fake.png", "these bytes are text", 0);
    zip.add("README", encoded({8, 8}, "png"), 0);
    // Bit 0 of a zip entry's flags marks it as encrypted.
    zip.add("secret.png", encoded({8, 8}, "png"), 0).flags = 1;
    // The entry claims to be deflated but its stored bytes are all 0xff, so the reading has to
    // fail after the listing has succeeded.
    zip.add("broken.png", encoded({8, 8}, "png"), 8).payload = std::string(100, '\xff');
    zip.add("bzip2.png", encoded({8, 8}, "png"), 12);
    useZip(zip);
    // Taken from one entry and expected for all files, which holds as long as they carry the same
    // modification day.
    const QString day = QString("Modified day %1").arg(root->child("notes.txt")->entry()->modified.value().secondsSinceEpoch() / 86400);
    const QString photoSize = sizeText(photo.size());

    struct Row {
        std::initializer_list<std::string_view> selection;
        Display display;
        QString name;
        QString info;
        QString detail;
    };
    // Whatever keeps a picture from being shown, be it text inside, no extension, encryption,
    // damage or an unsupported method, ends in the icon with the listed size. The summary adds up
    // the whole selection: 5 bytes in docs, 12 in notes.txt, and the photo. The indexes into
    // zip.members follow the order of the add() calls, so README is number 4.
    const Row rows[] = {
        {{}, Display::placeholder, "", "", ""},
        {{"photo.jpg"}, Display::picture, "photo.jpg", "1600 × 1200 px · " + photoSize, day},
        {{"notes.txt"}, Display::icon, "notes.txt", "Document · 12 bytes", day},
        {{"docs"}, Display::icon, "docs", "Folder · 1 item, 5 bytes", ""},
        {{"docs", "notes.txt", "photo.jpg"}, Display::summary, "3 selected", sizeText(5 + 12 + photo.size()), ""},
        {{"fake.png"}, Display::icon, "fake.png", "Document · 20 bytes", day},
        {{"README"}, Display::icon, "README", "Document · " + sizeText(zip.members[4].data.size()), day},
        {{"secret.png"}, Display::icon, "secret.png", "Document · " + sizeText(zip.members[5].data.size()), day},
        {{"broken.png"}, Display::icon, "broken.png", "Document · " + sizeText(zip.members[6].data.size()), day},
        {{"bzip2.png"}, Display::icon, "bzip2.png", "Document · " + sizeText(zip.members[7].data.size()), day},
    };
    for (const Row& row : rows) {
        select(row.selection);
        settle();
        const std::string what = row.selection.size() ? std::string(*row.selection.begin()) : "nothing";
        EXPECT_EQ(pane.display(), row.display) << what;
        EXPECT_EQ(pane.nameText(), row.name) << what;
        EXPECT_EQ(pane.infoLabelText(), row.info) << what;
        EXPECT_EQ(pane.detailText(), row.detail) << what;
        EXPECT_EQ(pane.shownImage().isNull(), row.display == Display::placeholder) << what;
        EXPECT_EQ(pane.isImageHeightCapped(), row.display == Display::icon || row.display == Display::summary) << what;
        EXPECT_EQ(pane.placeholderText(), row.display == Display::placeholder ? "Select a file" : "") << what;
    }
}

TEST_F(ImagePreviewPaneTest, ShowsAPictureReducedWithItsStoredSize)
{
    ZipBuilder zip;
    zip.add("wide.png", encoded({4000, 3000}, "png"), 8);
    useZip(zip);
    select({"wide.png"});
    EXPECT_EQ(pane.display(), Display::loading);
    settle();
    ASSERT_EQ(pane.display(), Display::picture);
    // Both sides shrink by the same factor of 0.3, while the info line goes on naming the stored
    // size.
    EXPECT_EQ(pane.shownImage().size(), QSize(1200, 900));
    EXPECT_TRUE(pane.infoLabelText().startsWith("4000 × 3000 px · "));
    // The picture fills the width and stays within 62 % of the pane's height.
    EXPECT_EQ(pane.imageRect().width(), ImagePreviewPane::paneWidth - 32);
    // At the height of 480 set by the fixture, this allows 297 pixels.
    EXPECT_LE(pane.imageRect().height(), int(0.62 * pane.height()));
}

TEST_F(ImagePreviewPaneTest, FolderCountsItsDirectChildren)
{
    ZipBuilder zip;
    zip.add("one/a.txt", "a", 0);
    zip.add("two/a.txt", "aa", 0);
    zip.add("two/b/c.txt", "ccc", 0);
    useZip(zip);
    select({"one"});
    EXPECT_EQ(pane.infoLabelText(), "Folder · 1 item, 1 byte");
    select({"two"});
    // Two direct children, a.txt and b, but the size reaches further down: 2 bytes in a.txt and 3
    // in b/c.txt.
    EXPECT_EQ(pane.infoLabelText(), "Folder · 2 items, 5 bytes");
    EXPECT_EQ(pane.imageRect().height(), ImagePreviewPane::iconSide);
}

TEST_F(ImagePreviewPaneTest, LoadsUpToTheLimitAndShowsTheIconBeyondIt)
{
    ZipBuilder zip;
    zip.add("exact.png", pngOfExactly(limit), 0);
    // Recorded one byte larger: the pane must not even start reading it.
    zip.add("over.png", encoded({8, 8}, "png"), 0).uncompressedSizeField = limit + 1;
    useZip(zip);
    // Also proves that pngOfExactly() hit the limit to the byte, without which the boundary would
    // not be tested.
    ASSERT_EQ(root->child("exact.png")->entry()->uncompressedSize, limit);

    struct Row {
        std::string_view name;
        Display first;
        Display last;
    };
    for (const Row& row : {Row{"exact.png", Display::loading, Display::picture}, Row{"over.png", Display::icon, Display::icon}}) {
        select({row.name});
        EXPECT_EQ(pane.display(), row.first) << row.name;
        settle();
        EXPECT_EQ(pane.display(), row.last) << row.name;
        EXPECT_EQ(pane.nameText().toStdString(), row.name);
    }
    // The last row leaves over.png selected, and its text shows the recorded size instead of that
    // of the few bytes really stored.
    EXPECT_EQ(pane.infoLabelText(), "Document · " + sizeText(limit + 1));
}

TEST_F(ImagePreviewPaneTest, ReadsAPictureFromATarByItsItemPath)
{
    useTar({ArchiveMember::directory("photos/", 1700000000), ArchiveMember::file("photos/cat.png", encoded({640, 480}, "png"), 1700000000)});
    select({"photos/cat.png"});
    settle();
    EXPECT_EQ(pane.display(), Display::picture);
    EXPECT_EQ(pane.nameText(), "cat.png");
    EXPECT_TRUE(pane.infoLabelText().startsWith("640 × 480 px · "));
    EXPECT_EQ(pane.detailText(), QString("Modified day %1").arg(1700000000 / 86400));
}

TEST_F(ImagePreviewPaneTest, ALaterSelectionWinsOverAnEarlierLoad)
{
    useTar({ArchiveMember::file("first.png", encoded({300, 200}, "png")), ArchiveMember::file("second.png", encoded({200, 300}, "png")),
            ArchiveMember::file("notes.txt", "text")});
    struct Row {
        std::string_view later;
        Display display;
    };
    for (const Row& row : {Row{"notes.txt", Display::icon}, Row{"second.png", Display::picture}}) {
        select({"first.png"});
        // Follows without settling, so the load of first.png may still be running or have its
        // result waiting when the selection changes.
        select({row.later});
        settle();
        EXPECT_EQ(pane.display(), row.display) << row.later;
        EXPECT_EQ(pane.nameText().toStdString(), row.later);
    }
    // The swapped sides tell the two pictures apart: 300 × 200 here would mean that the first load
    // had won.
    EXPECT_EQ(pane.shownImage().size(), QSize(200, 300));
}

TEST_F(ImagePreviewPaneTest, ACancelledLoadChangesNothing)
{
    // What the controller does when the pane is closed while a picture is on its way.
    useTar({ArchiveMember::file("cat.png", encoded({300, 200}, "png"))});
    select({"cat.png"});
    pane.cancelLoad();
    settle();
    // Cancelling drops the result but does not redraw the pane, so it stays in the loading state
    // with no image.
    EXPECT_EQ(pane.display(), Display::loading);
    EXPECT_FALSE(pane.isLoadPending());
    EXPECT_TRUE(pane.shownImage().isNull());
}

TEST_F(ImagePreviewPaneTest, AFileWithoutAnExtensionIsNeverAPicture)
{
    ZipBuilder zip;
    zip.add("picture", encoded({8, 8}, "png"), 0);
    zip.add("photos.jpg/inside.txt", "x", 0);
    useZip(zip);
    // The bytes are a valid PNG, so it is the name that decides, before any content is read.
    EXPECT_FALSE(pane.isPicture(*root->child("picture")));
    EXPECT_FALSE(pane.isPicture(*root->child("photos.jpg"))) << "a folder named like a picture";
    select({"picture"});
    EXPECT_EQ(pane.display(), Display::icon);
}

TEST_F(ImagePreviewPaneTest, HeaderLineFollowsTheTableHeader)
{
    pane.setHeaderHeight(34);
    ZipBuilder zip;
    zip.add("notes.txt", "x", 0);
    useZip(zip);
    select({"notes.txt"});
    // The header's 34 pixels, 1 for the line and a gap of 10 put the top at 45.
    EXPECT_EQ(pane.imageRect().top(), 34 + 1 + 10);
    // Half of the 32 pixels by which a picture is narrower than the pane.
    EXPECT_EQ(pane.imageRect().left(), 16);
}

}  // namespace
}  // namespace corvale
