/*
 * Checks PictureLoader against pictures and archives that the tests build themselves, so no sample
 * files are needed. QImage content is encoded to bytes by encoded(), then either handed straight
 * to decode() or packed into a zip, tar or xar in a scratch folder and read back with load(). Zip
 * members are mostly addressed by a directory entry from zipEntryNamed(), other archives by item
 * path with no entry. Failure in either function shows as an empty result, which is what the
 * negative tests look for.
 */
#include "CorvalePreview/PictureLoader.h"

#include "ArchiveCore/ZipDirectoryReader.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XarBuilder.h"
#include "tests/support/ZipBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ScratchFolder;
using test::XarMember;
using test::ZipBuilder;
using test::xarArchive;

// A picture with a distinct top-left quadrant, so that a turned decode can be told apart.
QImage sampleImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), Qt::red);
    return image;
}

// Works in memory only. A failed write is recorded as a test failure but does not stop the caller,
// which then gets whatever bytes the buffer holds.
std::string encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data().toStdString();
}

// The JPEG with an Exif block whose only tag is the orientation, as a camera held upright
// writes it. (Qt's own writer turns the pixels instead of tagging them.)
std::string withOrientation(std::string jpeg, char orientation)
{
    // The lengths are given explicitly because the literals contain zero bytes, at which a plain
    // conversion to std::string would stop. The orientation becomes the low byte of a big-endian
    // 16-bit value whose high byte is the last zero of the literal.
    const std::string tiff = std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + orientation + std::string(6, '\0');
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes: 6 + 19 + 1 + 6 = 32 bytes of Exif give 34,
    // stored high byte first as 0 and 34.
    const std::size_t length = exif.size() + 2;
    // Offset 2 lies just behind the JPEG start marker, so the Exif segment comes before the
    // segments Qt wrote.
    jpeg.insert(2, std::string("\xff\xe1") + char(length >> 8) + char(length & 0xff) + exif);
    return jpeg;
}

// The span borrows the string's memory. A temporary string may be passed within one call
// expression, since it lives until that full expression ends, but the span must not be kept
// longer.
std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ADD_FAILURE does not leave the function, so for a missing name the test is marked failed and
// carries on with a default entry.
ArchiveEntry zipEntryNamed(const std::filesystem::path& archive, const std::string& name)
{
    for (const ArchiveEntry& entry : readZipDirectory(archive))
        if (entry.path == name)
            return entry;
    ADD_FAILURE() << "no entry " << name;
    return {};
}

TEST(PictureLoaderThumbnailSize, LongerSideAtMost1200NeverEnlarged)
{
    struct Row {
        QSize stored;
        QSize expected;
    };
    // The rows cover both roundings: 1201 × 10 scales its height to 9.99 and expects 10, while 1 ×
    // 5000 scales its width to 0.24 and expects 1, never 0.
    const Row rows[] = {
        {{6000, 4000}, {1200, 800}}, {{4000, 3000}, {1200, 900}}, {{3000, 4000}, {900, 1200}},
        {{1200, 1200}, {1200, 1200}}, {{1201, 10}, {1200, 10}}, {{800, 600}, {800, 600}},
        {{1, 5000}, {1, 1200}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PictureLoader::thumbnailSize(row.stored), row.expected) << row.stored.width() << "x" << row.stored.height();
}

TEST(PictureLoaderDecode, ReducesLargePicturesAndReportsTheStoredSize)
{
    const auto picture = PictureLoader::decode(bytesOf(encoded(sampleImage({4000, 3000}), "jpeg")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelSize, QSize(4000, 3000));
    EXPECT_EQ(picture->image.size(), QSize(1200, 900));
}

TEST(PictureLoaderDecode, SmallPicturesKeepTheirSize)
{
    const auto picture = PictureLoader::decode(bytesOf(encoded(sampleImage({300, 200}), "png")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelSize, QSize(300, 200));
    EXPECT_EQ(picture->image.size(), QSize(300, 200));
}

TEST(PictureLoaderDecode, TurnsThePictureUprightByItsOrientation)
{
    // Stored 4000 × 2000 with an orientation that says "turn a quarter": shown upright and
    // reduced, while the info line still reports the stored size.
    const auto picture = PictureLoader::decode(bytesOf(withOrientation(encoded(sampleImage({4000, 2000}), "jpeg"), 6)));
    ASSERT_TRUE(picture);
    // Turned, the picture is 2000 × 4000; reducing the longer side to 1200 is a factor of 0.3,
    // which gives 600 × 1200.
    EXPECT_EQ(picture->image.size(), QSize(600, 1200));
    EXPECT_EQ(picture->pixelSize, QSize(4000, 2000));
    // The red quadrant, top left when stored, is top right once turned clockwise.
    EXPECT_GT(qRed(picture->image.pixel(450, 100)), 200);
    // White has a high red value too, so red minus blue is compared: close to 0 for white and 255
    // for pure red. The limit of 40 leaves room for JPEG loss.
    EXPECT_LT(qRed(picture->image.pixel(100, 100)) - qBlue(picture->image.pixel(100, 100)), 40);
}

TEST(PictureLoaderDecode, BytesThatAreNoPictureGiveNothing)
{
    // The last case begins with the PNG signature, so its first bytes look right and the failure
    // has to come from what follows.
    const std::string cases[] = {"", "not a picture at all", std::string("\x89PNG\r\n\x1a\n", 8) + "truncated"};
    for (const std::string& bytes : cases)
        EXPECT_FALSE(PictureLoader::decode(bytesOf(bytes))) << bytes;
}

class PictureLoaderArchives : public ::testing::Test {
protected:
    ScratchFolder folder;
    // googletest builds a new fixture object for each test, so the picture is encoded anew every
    // time and no test can affect another's bytes.
    const std::string png = encoded(sampleImage({64, 48}), "png");
};

TEST_F(PictureLoaderArchives, ReadsZipMembersThroughTheirEntry)
{
    ZipBuilder zip;
    zip.add("stored.png", png, 0);
    zip.add("deflated.png", png, 8);
    const auto archive = zip.write(folder / "pictures.zip");
    for (const char* name : {"stored.png", "deflated.png"}) {
        const auto picture = PictureLoader::load(archive, zipEntryNamed(archive, name), name, nullptr);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->pixelSize, QSize(64, 48)) << name;
    }
}

TEST_F(PictureLoaderArchives, ZipMembersTheReaderRefusesGiveNothing)
{
    // add() hands back the member it created, so a test can falsify single fields afterwards. That
    // has to happen before write() puts the archive on disk.
    ZipBuilder zip;
    zip.add("secret.png", png, 0).flags = 1;              // encrypted
    zip.add("bzip2.png", png, 12);                         // a method we do not decode
    zip.add("broken.png", png, 8).payload = std::string(200, '\xff');  // damaged DEFLATE data
    // Only the declared size is large, one byte over 50 MiB; the data is the same small PNG that
    // loads elsewhere. The refusal therefore rests on the declared figure.
    zip.add("huge.png", png, 0).uncompressedSizeField = 52428801;
    const auto archive = zip.write(folder / "refused.zip");
    for (const char* name : {"secret.png", "bzip2.png", "broken.png", "huge.png"})
        EXPECT_FALSE(PictureLoader::load(archive, zipEntryNamed(archive, name), name, nullptr)) << name;
}

TEST_F(PictureLoaderArchives, ReadsOtherArchivesByItemPath)
{
    for (ArchiveLayout layout : {ArchiveLayout::pax, ArchiveLayout::tarGz}) {
        const auto archive = folder / (layout == ArchiveLayout::pax ? "pictures.tar" : "pictures.tar.gz");
        test::writeArchive(archive, layout, {ArchiveMember::directory("photos/"), ArchiveMember::file("photos/cat.png", png)});
        const auto picture = PictureLoader::load(archive, std::nullopt, "photos/cat.png", nullptr);
        ASSERT_TRUE(picture) << archive;
        EXPECT_EQ(picture->pixelSize, QSize(64, 48));
        EXPECT_FALSE(PictureLoader::load(archive, std::nullopt, "photos/dog.png", nullptr)) << "absent member";
    }
}

TEST_F(PictureLoaderArchives, ACancelledLoadGivesNothing)
{
    const auto archive = folder / "pictures.tar.gz";
    test::writeArchive(archive, ArchiveLayout::tarGz, {ArchiveMember::file("cat.png", png)});
    CancellationFlag flag;
    // Cancelling before the call keeps the outcome independent of timing.
    flag.cancel();
    EXPECT_FALSE(PictureLoader::load(archive, std::nullopt, "cat.png", &flag));
}

TEST_F(PictureLoaderArchives, AMemberWhoseDataStallsEndsByItselfWithNothing)
{
    // libarchive hands out the whole picture, then empty blocks for ever.
    const auto archive = folder / "pictures.xar";
    test::writeFile(archive, xarArchive({XarMember::stalled("cat.png", png)}));
    // No flag is passed, so nothing outside can stop this load. Reading on through the empty
    // blocks would hang the test.
    EXPECT_FALSE(PictureLoader::load(archive, std::nullopt, "cat.png", nullptr));
}

TEST_F(PictureLoaderArchives, AZipWithoutAListedEntryIsReadThroughLibarchive)
{
    ZipBuilder zip;
    zip.add("cat.png", png, 8);
    const auto archive = zip.write(folder / "pictures.zip");
    EXPECT_TRUE(PictureLoader::load(archive, std::nullopt, "cat.png", nullptr));
}

}  // namespace
}  // namespace corvale
