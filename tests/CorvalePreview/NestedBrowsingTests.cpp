// Archives inside the archive, opened as folders of the same preview: browsed, walked across
// with back and forward, refused past the nesting limit, failing with their own names,
// cancelled, and leaving nothing behind.
#include "tests/CorvalePreview/PreviewFixture.h"

#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/ImagePreviewPane.h"
#include "CorvalePreview/PathBar.h"
#include "Extraction/ScratchFolder.h"
#include "tests/CorvalePreview/PoolBlocker.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/CompressedStreams.h"
#include "tests/support/LibArchiveWriter.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <functional>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::PoolBlocker;
using test::ZipBuilder;
using Display = PreviewViewController::Display;

// Encodes a plain 40 by 30 picture in memory, so that the members named logo.png hold real PNG
// data that the preview pane can decode.
std::string pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // QBuffer works on bytes itself and not on a copy, so what save() writes is there to be
    // converted at the end.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The top shows two entries, docs and logo.png, while the archive holds three files. No outer
// archive in these tests has that listing, so names() and the file count tell which archive is
// shown.
std::string innerZip()
{
    ZipBuilder zip;
    zip.add("docs/readme.txt", "read me", 8);
    zip.add("docs/guide.txt", "a guide");
    zip.add("logo.png", pngBytes());
    return zip.build();
}

class NestedBrowsingTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // The private folders go into a runtime folder of the test's own.
        runtime.emplace(scratch / "runtime");
        // Made only once the override is in force, so that the private folders of this controller
        // land under scratch and not in the session's own runtime folder.
        makeController();
    }
    void TearDown() override
    {
        // The base class tears down while the override still holds. The other way round, any
        // cleaning up done there would look in the session's real runtime folder.
        PreviewFixture::TearDown();
        runtime.reset();
    }

    // A file whose format has no index asks first; the user says yes.
    void browse(const std::filesystem::path& archive)
    {
        // A failed ASSERT in a helper returns from the helper alone, and the calling test goes on
        // with its next line. The archive's name is streamed so that such a failure can be placed.
        open(archive);
        if (controller->display() == Display::prompt) {
            controller->promptConfirmed();
            // Confirming starts a background read, so the display means something only after
            // loading has ended.
            ASSERT_TRUE(test::waitUntil([&] { return !isLoading(); })) << archive;
        }
        ASSERT_EQ(controller->display(), Display::browsing) << archive;
    }
    // Looks the path up from the root of the archive now shown: after openInside() that is the
    // inner archive, and "docs" means its docs. Callers name folders that exist at that level.
    NodeRef child(std::string_view path) const
    {
        const NodeRef& root = controller->root();
        return shareNode(root, root->descendant(path));
    }
    // Goes straight to the folder without touching the selection. It takes effect at once, so
    // callers read the new state without waiting.
    void enter(std::string_view folder) { controller->navigateTo(child(folder)); }
    // "Open Inside" on a member of the folder shown, through the selection as a user does.
    void openInside(std::string_view name)
    {
        selectNamed({name});
        controller->openInside();
        // The wait ends when loading does, whether the archive opened or failed, so each caller
        // checks display() for the outcome it expects.
        ASSERT_TRUE(test::waitUntil([&] { return !isLoading(); })) << name;
    }
    // The titles as the path bar shows them. At the file's top there are none and in its own
    // folders just the folders; once an inner archive is entered, the outer file's name comes
    // first, then the folders and archives on the way.
    QStringList pathTitles() const
    {
        QStringList titles;
        for (const PathBar::Item& item : controller->view().pathControl()->items())
            titles.push_back(item.title);
        return titles;
    }
    QString badge() const { return controller->view().formatBadge()->badgeText(); }
    // Files of ours under the runtime folder: copies, and the private folders they lie in.
    std::size_t privateFiles() const
    {
        // The iterator would throw on a folder that does not exist, so a runtime folder nothing
        // was written to counts as 0.
        std::size_t count = 0;
        if (std::filesystem::exists(scratch / "runtime" / "corvale"))
            for (const auto& item : std::filesystem::recursive_directory_iterator(scratch / "runtime" / "corvale"))
                count += item.is_regular_file() ? 1 : 0;
        return count;
    }
    // Looks at the first level only, where each preview's private folder lies. The folders that
    // single copies sit in are deeper and do not count.
    std::size_t privateFolders() const
    {
        std::size_t count = 0;
        if (std::filesystem::exists(scratch / "runtime" / "corvale"))
            for (const auto& item : std::filesystem::directory_iterator(scratch / "runtime" / "corvale"))
                count += item.is_directory() ? 1 : 0;
        return count;
    }

    // Optional so that it can be built in SetUp(), from a path under scratch, and ended in
    // TearDown() at a chosen moment instead of with the fixture object.
    std::optional<test::RuntimeFolderOverride> runtime;
};

// Takes one route through three pairs of formats: into the inner archive and its docs folder, up
// and out of it, then back, forward and along the path bar. Name, badge, status text and listing
// have to change together at every crossing.
TEST_F(NestedBrowsingTest, AnArchiveInsideIsBrowsedAndBackAndForwardWalkAcrossTheBoundary)
{
    ZipBuilder tarInner;
    test::writeArchive(scratch / "Inner.tar.gz", ArchiveLayout::tarGz,
                       {ArchiveMember::file("docs/readme.txt", "read me"), ArchiveMember::file("docs/guide.txt", "a guide"),
                        ArchiveMember::file("logo.png", pngBytes())});
    // The writer produces files on disk, so the inner .tar.gz is written once and read back as the
    // bytes of a member.
    const std::string tarGz = test::readFile(scratch / "Inner.tar.gz");
    struct Case {
        std::string name;
        // A function, because two of the cases write the same Outer.zip. Each has to write it just
        // before it is browsed, or the later one would replace the earlier.
        std::function<std::filesystem::path()> write;
        std::string outerName, innerName, innerBadge;
        // True only where the inner bytes lie unchanged in the outer file, as a stored member of a
        // .zip does. A deflated member, or one in a .tar.gz, has to be unpacked first.
        bool readInPlace;
    };
    const std::vector<Case> cases{
        {"a .zip inside a .tar.gz",
         [&] {
             test::writeArchive(scratch / "Outer.tar.gz", ArchiveLayout::tarGz,
                                {ArchiveMember::file("dist/Inner.zip", innerZip()), ArchiveMember::file("top.txt", "top")});
             return scratch / "Outer.tar.gz";
         },
         "Outer.tar.gz", "Inner.zip", "ZIP", false},
        {"a stored .zip inside a .zip",
         [&] {
             ZipBuilder outer;
             outer.add("dist/Inner.zip", innerZip());
             outer.add("top.txt", "top", 8);
             return writeZip("Outer.zip", outer);
         },
         "Outer.zip", "Inner.zip", "ZIP", true},
        {"a .tar.gz inside a .zip",
         [&] {
             ZipBuilder outer;
             // Method 8 is deflate, which rules out reading the inner file where it lies.
             outer.add("dist/Inner.tar.gz", tarGz, 8);
             outer.add("top.txt", "top");
             return writeZip("Outer.zip", outer);
         },
         "Outer.zip", "Inner.tar.gz", "TAR.GZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browse(c.write());
        const QString outerBadge = badge();
        // Taken at the top and expected again in dist further down: the text describes the whole
        // archive, not the folder shown.
        const QString outerStatus = controller->view().statusLabel()->text();
        enter("dist");
        openInside(c.innerName);
        ASSERT_EQ(controller->display(), Display::browsing);
        EXPECT_EQ(names(), (std::vector<std::string>{"docs", "logo.png"}));
        EXPECT_EQ(pathTitles(), (QStringList{QString::fromStdString(c.outerName), "dist", QString::fromStdString(c.innerName)}));
        EXPECT_EQ(badge(), QString::fromStdString(c.innerBadge));
        EXPECT_EQ(controller->view().formatBadge()->toolTip(), QString::fromStdString(c.innerName));
        EXPECT_EQ(controller->currentLevel()->archive.isReadInPlace(), c.readInPlace);
        // Counts through the folders: readme.txt and guide.txt in docs, and logo.png at the top.
        EXPECT_TRUE(controller->view().statusLabel()->text().startsWith("3 files")) << controller->view().statusLabel()->text().toStdString();
        EXPECT_NE(controller->view().statusLabel()->text(), outerStatus);

        enter("docs");
        EXPECT_EQ(pathTitles(), (QStringList{QString::fromStdString(c.outerName), "dist", QString::fromStdString(c.innerName), "docs"}));
        // The first step up goes from docs to the inner top, the second crosses into the outer
        // archive.
        controller->goToEnclosingFolder();
        controller->goToEnclosingFolder();
        EXPECT_EQ(currentPath(), "dist") << "up out of the inner archive, to the folder that holds it";
        EXPECT_EQ(badge(), outerBadge);

        // Going up added to the history instead of stepping back in it, so it now reads: top,
        // dist, inner top, docs, inner top, dist. Two steps back from the sixth place reach the
        // fourth, docs, and two more reach the second, dist.
        controller->goBack();
        controller->goBack();
        EXPECT_EQ(currentPath(), "docs");
        EXPECT_EQ(names(), (std::vector<std::string>{"guide.txt", "readme.txt"}));
        controller->goBack();
        controller->goBack();
        EXPECT_EQ(currentPath(), "dist");
        EXPECT_EQ(pathTitles(), QStringList{"dist"}) << "the file's own folders, as before";
        EXPECT_EQ(badge(), outerBadge);
        EXPECT_EQ(controller->view().statusLabel()->text(), outerStatus);
        controller->goForward();
        EXPECT_EQ(names(), (std::vector<std::string>{"docs", "logo.png"})) << "forward walks back in";
        EXPECT_EQ(badge(), QString::fromStdString(c.innerBadge));
        controller->goForward();
        EXPECT_EQ(currentPath(), "docs");

        // The path bar's first item is the file's top, its archive item the inner one's.
        controller->pathClicked(2);
        // The items were the outer file, dist, the inner file and docs, counted from 0, so a click
        // on 2 leads to the inner top.
        EXPECT_EQ(names(), (std::vector<std::string>{"docs", "logo.png"}));
        controller->pathClicked(0);
        EXPECT_EQ(names(), (std::vector<std::string>{"dist", "top.txt"}));
        EXPECT_TRUE(pathTitles().isEmpty());
    }
}

TEST_F(NestedBrowsingTest, ThePicturePaneShowsAPictureOfTheArchiveInside)
{
    setDefault(UserDefaults::previewColumnOpenKey, true);
    // SetUp() made its controller before the setting was changed; a new one starts with the
    // preview column open.
    makeController();
    // Method 0 stores and 8 deflates, so the picture is read once from an inner archive used in
    // place and once from an unpacked copy.
    for (const std::uint16_t method : {std::uint16_t{0}, std::uint16_t{8}}) {
        ZipBuilder outer;
        outer.add("Inner.zip", innerZip(), method);
        open(writeZip("Outer " + std::to_string(method) + ".zip", outer));
        openInside("Inner.zip");
        selectNamed({"logo.png"});
        ImagePreviewPane* pane = controller->view().previewPane();
        // Ends at whatever follows loading, so a picture that could not be shown fails at the next
        // check, with its method named, and not by running out of time.
        ASSERT_TRUE(test::waitUntil([&] { return pane->display() != ImagePreviewPane::Display::loading; }));
        EXPECT_EQ(pane->display(), ImagePreviewPane::Display::picture) << "method " << method;
    }
}

TEST_F(NestedBrowsingTest, PastFourArchivesDeepItSaysSoAndBackReturns)
{
    std::string level = [] {
        ZipBuilder zip;
        zip.add("leaf.txt", "the bottom");
        return zip.build();
    }();
    // Wraps from the inside out: after six rounds top.zip has six archives below it, the last one
    // holding leaf.txt. The fifth, which gets refused, is therefore a good archive, and only its
    // depth can be the reason. Stored and deflated levels alternate, so the way down mixes reading
    // in place with unpacked copies.
    for (int depth = 0; depth < 6; ++depth) {
        ZipBuilder zip;
        zip.add("next.zip", level, depth % 2 == 0 ? 8 : 0);
        level = zip.build();
    }
    test::writeFile(scratch / "top.zip", level);
    open(scratch / "top.zip");
    // The file itself is depth 0, so with a limit of 4 the fourth archive inside it still opens.
    for (std::size_t depth = 1; depth <= nestingLimit; ++depth) {
        openInside("next.zip");
        ASSERT_EQ(controller->display(), Display::browsing) << depth;
        EXPECT_EQ(controller->currentLevel()->depth, depth);
    }
    const std::vector<std::string> deepest = names();
    openInside("next.zip");
    ASSERT_EQ(controller->display(), Display::failed);
    EXPECT_EQ(controller->view().errorTitle()->text(), "Too many archives inside one another");
    EXPECT_EQ(controller->view().messageLabel()->text().simplified(), "“next.zip” lies more than 4 archives deep. Extract it to look inside.");
    EXPECT_EQ(pathTitles().back(), "next.zip");
    // top.zip and five times next.zip: the four that opened and the one refused.
    EXPECT_EQ(pathTitles().size(), 6);
    controller->goBack();
    EXPECT_EQ(controller->display(), Display::browsing);
    EXPECT_EQ(names(), deepest);
    // Each level on the way lists nothing but next.zip, so equal names do not prove the place. The
    // depth does.
    EXPECT_EQ(controller->currentLevel()->depth, nestingLimit);

    // From the error the path bar leads anywhere on the way; its first item is the file.
    openInside("next.zip");
    ASSERT_EQ(controller->display(), Display::failed);
    controller->pathClicked(0);
    EXPECT_EQ(controller->display(), Display::browsing);
    EXPECT_EQ(controller->currentLevel()->depth, 0u);
    EXPECT_TRUE(pathTitles().isEmpty());
    // The error takes no place of its own in the history: one step back from the top lands in the
    // fourth archive, not on the message.
    controller->goBack();
    EXPECT_EQ(controller->currentLevel()->depth, nestingLimit) << "the folder the error showed over is on the way back";
}

TEST_F(NestedBrowsingTest, ADamagedArchiveInsideIsNamedInItsFailure)
{
    ZipBuilder cut;
    cut.add("a.txt", std::string(4000, 'a'), 8);
    const std::string whole = cut.build();
    test::writeArchive(scratch / "whole.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("big.txt", test::textLikeBytes(200000, 7))});
    // Cut in half below, it still begins as a proper gzip stream and then breaks off, so it fails
    // as a damaged archive and not as an unknown format.
    const std::string wholeTarGz = test::readFile(scratch / "whole.tar.gz");
    struct Case {
        std::string member;
        std::string bytes;
        // The message is compared as a beginning only, since the third case gives no more than the
        // member's name and the space after the colon.
        QString title, message;
    };
    const std::vector<Case> cases{
        {"Broken.zip", "this is no zip at all, only words", "Invalid ZIP file", "In “Broken.zip”: The archive may be damaged."},
        {"Cut.zip", whole.substr(0, whole.size() - 30), "Invalid ZIP file", "In “Cut.zip”: The archive may be damaged."},
        {"Cut.tar.gz", wholeTarGz.substr(0, wholeTarGz.size() / 2), "Damaged archive", "In “Cut.tar.gz”: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // The outer .tar.gz forces the member to be copied out before it can be opened, which
        // gives the count of private files at the end something to catch.
        test::writeArchive(scratch / "Outer.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file(c.member, c.bytes), ArchiveMember::file("b.txt", "b")});
        browse(scratch / "Outer.tar.gz");
        openInside(c.member);
        ASSERT_EQ(controller->display(), Display::failed);
        EXPECT_EQ(controller->view().errorTitle()->text(), c.title);
        // simplified() drops white space at the end, so the third prefix, which ends in a space,
        // matches only if some text follows it.
        EXPECT_TRUE(controller->view().messageLabel()->text().simplified().startsWith(c.message))
            << controller->view().messageLabel()->text().toStdString();
        EXPECT_EQ(pathTitles(), (QStringList{"Outer.tar.gz", QString::fromStdString(c.member)}));
        EXPECT_TRUE(controller->view().navigation()->isSegmentEnabled(0)) << "back leads out of it";
        controller->goBack();
        EXPECT_EQ(controller->display(), Display::browsing);
        EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", c.member}));
        EXPECT_EQ(privateFiles(), 0u) << "the failed copy went with its failure";
    }
}

TEST_F(NestedBrowsingTest, EscapeOrLeavingStopsAnOpeningAndWhatItWroteGoes)
{
    test::writeArchive(scratch / "Outer.tar.gz", ArchiveLayout::tarGz,
                       {ArchiveMember::file("dist/Inner.zip", innerZip()), ArchiveMember::file("dist/other.txt", "o")});
    browse(scratch / "Outer.tar.gz");
    enter("dist");
    const std::vector<std::string> before = names();
    // Closing has to come last, as it destroys the controller that the other two ways share.
    for (const std::string way : {"Escape", "back", "closing"}) {
        SCOPED_TRACE(way);
        if (way == "closing") {
            makeController();
            browse(scratch / "Outer.tar.gz");
            enter("dist");
        }
        // Keeps the reader pool busy, so the opening is sure to be still waiting when it is given
        // up.
        PoolBlocker blocker;
        selectNamed({"Inner.zip"});
        // Called directly, as the fixture's openInside() waits for loading to end, which cannot
        // happen while the pool is held.
        controller->openInside();
        ASSERT_EQ(controller->display(), Display::loading);
        EXPECT_EQ(pathTitles(), (QStringList{"Outer.tar.gz", "dist", "Inner.zip"}));
        if (way == "Escape") {
            EXPECT_TRUE(controller->cancelCurrentWork());
        } else if (way == "back") {
            controller->goBack();
        } else {
            controller->viewWillDisappear();
            controller.reset();
        }
        blocker.release();
        if (controller) {
            // Checked before waiting for the pool: giving up has to show at once, whatever the
            // reader is still doing.
            EXPECT_EQ(controller->display(), Display::browsing);
            EXPECT_EQ(currentPath(), "dist") << "back from an opening is where it started";
            EXPECT_EQ(names(), before);
            EXPECT_FALSE(controller->cancelCurrentWork()) << "Escape closes again once nothing is opening";
        }
        // A late result needs both steps to arrive: the reader has to finish, and the event loop
        // has to deliver what it posted. Without them the checks below would pass too early.
        ArchiveLoader::readerPool()->waitForDone();
        QCoreApplication::processEvents();
        if (controller) {
            EXPECT_EQ(controller->display(), Display::browsing) << "a late result is dropped";
            EXPECT_EQ(currentPath(), "dist");
        }
        EXPECT_EQ(privateFiles(), 0u);
    }
}

TEST_F(NestedBrowsingTest, EveryCopyGoesWhenThePreviewClosesAndAKilledOnesFolderAtTheNextStart)
{
    ZipBuilder outer;
    // Deflated, so opening it makes a copy, while Stored.zip next to it is read in place. The
    // counts below depend on that difference.
    outer.add("Inner.zip", innerZip(), 8);
    outer.add("Stored.zip", innerZip());
    open(writeZip("Outer.zip", outer));
    openInside("Inner.zip");
    EXPECT_EQ(privateFiles(), 1u);
    controller->goBack();
    EXPECT_EQ(privateFiles(), 1u) << "kept while forward leads back into it";
    // Going somewhere new after a step back drops the forward entries, and with them the last use
    // of the copy of Inner.zip. The private folder itself stays until the preview closes.
    openInside("Stored.zip");
    EXPECT_EQ(privateFiles(), 0u) << "the stored one is read in place, and nothing leads to the other one any more";
    EXPECT_EQ(privateFolders(), 1u);
    controller->goBack();
    openInside("Inner.zip");
    EXPECT_EQ(privateFiles(), 1u);
    controller->viewWillDisappear();
    controller.reset();
    EXPECT_EQ(privateFiles(), 0u);
    EXPECT_EQ(privateFolders(), 0u);

    // A preview that was killed left its folder; the next one sweeps it as it starts.
    const std::filesystem::path left = scratch / "runtime" / "corvale" / (std::string(previewCopiesPrefix) + "999999999-dead");
    // The digits after the prefix stand for the owner's process id. Linux gives out none above
    // 4194304, so this owner counts as gone. The file inside a subfolder means that a whole tree
    // has to be removed.
    std::filesystem::create_directories(left / "inner-x");
    test::writeFile(left / "inner-x" / "Inner.zip", "left behind");
    makeController();
    EXPECT_FALSE(std::filesystem::exists(left));
    // None at all: the old folder was swept, and the new controller makes its own only when it
    // needs one.
    EXPECT_EQ(privateFolders(), 0u);
}

}  // namespace
}  // namespace corvale
