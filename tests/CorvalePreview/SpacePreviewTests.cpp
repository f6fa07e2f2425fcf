// Space in GNOME Files: the preview host answers the file manager's previewer calls on a
// private bus, in-process with the real controller and as the program the bus starts.
#include "CorvalePreview/host/NautilusPreviewerAdaptor.h"
#include "CorvalePreview/host/PreviewHost.h"
#include "CorvalePreview/host/SpacePreviewRegistration.h"
#include "CorvalePreview/host/SpacePreviewService.h"
#include "tests/CorvalePreview/PreviewFixture.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <iostream>

namespace corvale {
namespace {

using test::PrivateBus;
using test::ScratchFolder;
using test::ZipBuilder;
using test::waitUntil;
using Display = PreviewViewController::Display;
using Registration = SpacePreviewRegistration;

const QString interfaceName = NautilusPreviewerAdaptor::interfaceName;

// QUrl's default formatting leaves a space as it is instead of percent-encoding it, so "Holiday
// Photos.zip" crosses the bus with a plain space in its URI.
QString uriOf(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(); }

// One dbus-daemon serves the in-process tests. The function-local static starts it at the first
// call, so a run that uses no test with this bus starts none, and it lasts until the program
// exits. Since the bus outlives a test, whoever takes the previewer's name on it has to give it
// back.
PrivateBus& sharedBus()
{
    static PrivateBus bus;
    return bus;
}

}  // namespace

// Outside the anonymous namespace: moc defines its members at the end of this file.
namespace spacetest {

using namespace corvale;
using test::waitUntil;
using Registration = SpacePreviewRegistration;
// Hides the constant of the same name in the enclosing anonymous namespace, so that a lookup
// inside spacetest finds this one.
const QString interfaceName = NautilusPreviewerAdaptor::interfaceName;

// The file manager's side of the interface: calls that do not block (the previewer answers
// from this same event loop) and the signals it listens to.
class FileManager : public QObject {
    Q_OBJECT
public:
    // Subscribes before a call can be made, so the signals of the first ShowFile are not missed.
    // The slots are matched by signature at run time: uint stands for D-Bus type u, and the three
    // parameters of propertiesChanged for sa{sv}as. A changed parameter type would still compile,
    // but the slot would no longer be called.
    explicit FileManager(QDBusConnection bus) : bus_(std::move(bus))
    {
        bus_.connect(Registration::busName, Registration::objectPath, interfaceName, QStringLiteral("SelectionEvent"), this,
                     SLOT(selectionEvent(uint)));
        bus_.connect(Registration::busName, Registration::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }

    // A blocking call would deadlock here, because the previewer that has to answer lives on the
    // same thread; waitUntil keeps the event loop turning until the reply is in. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value. After a timeout
    // reply() gives a message of type InvalidMessage, which the callers see as a failure.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Registration::busName, Registration::objectPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = bus_.asyncCall(message);
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }
    // The list marshals as two strings and a boolean, so the three-argument form of the method is
    // called. A true result says that the service replied without an error; it does not say that a
    // preview is up, since closing one is a normal reply too.
    bool showFile(const QString& uri, const QString& handle, bool closeIfShowing)
    {
        const QDBusMessage reply = call(interfaceName, QStringLiteral("ShowFile"), {uri, handle, closeIfShowing});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    bool close() { return call(interfaceName, QStringLiteral("Close")).type() == QDBusMessage::ReplyMessage; }
    // Get wraps the value in a D-Bus variant, hence the two steps to unwrap it. An error reply
    // carries no such variant and ends as an invalid QVariant, which differs from QVariant(false),
    // so a failed read cannot pass for a hidden preview.
    QVariant property(const QString& name)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interfaceName, name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().front().value<QDBusVariant>().variant();
    }
    // The Visible values the file manager's property cache was told of, in order.
    QList<bool> visibleChanges() const { return visibleChanges_; }

    // The direction of each SelectionEvent signal in order of arrival. It is not cleared between
    // key presses, so a test compares its size before and after.
    QList<uint> directions;

public slots:
    void selectionEvent(uint direction) { directions << direction; }
    // The signal is shared by the interfaces of an object, so the interface name is checked first.
    // Only values sent along with the signal count: a Visible that was merely listed as
    // invalidated, the ignored third parameter, would not be recorded.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == interfaceName && changed.contains(QStringLiteral("Visible")))
            visibleChanges_ << changed.value(QStringLiteral("Visible")).toBool();
    }

private:
    QDBusConnection bus_;
    QList<bool> visibleChanges_;
};

}  // namespace spacetest

namespace {

using spacetest::FileManager;

// Puts both ends of the conversation in one process: the service with its real host and controller
// on one connection, the file manager on another. Calls and signals therefore cross the real bus,
// while a test can still look straight into the window and the controller.
class SpacePreviewTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        ASSERT_FALSE(sharedBus().address().isEmpty()) << "dbus-daemon did not start";
        // Qt keeps connections by name and returns the existing one when a name is reused. The
        // running number gives each test fresh ones: previewer1 and manager1, then previewer2 and
        // manager2.
        const QString suffix = QString::number(++counter);
        serviceBus = QDBusConnection::connectToBus(sharedBus().address(), QStringLiteral("previewer") + suffix);
        managerBus = QDBusConnection::connectToBus(sharedBus().address(), QStringLiteral("manager") + suffix);
        ASSERT_TRUE(serviceBus.isConnected() && managerBus.isConnected());

        makeController();
        // The host gets the bare pointer while the fixture's smart pointer still holds the
        // controller too. TearDown settles this double ownership by releasing the fixture's side.
        host = std::make_unique<PreviewHost>(controller.get(), QStringList(), nullptr, PreviewHost::ArrowKeys::reportToCaller);
        // The callback stands in for starting an application: it notes the file and answers with
        // whatever handlerStarts says. The idle time of one hour keeps the service from reporting
        // itself idle in the middle of a test.
        service = std::make_unique<SpacePreviewService>(
            *host, SpacePreviewService::builtInArchiveTypes(),
            [this](const QUrl& file) {
                handedOver << file;
                return handlerStarts;
            },
            std::chrono::hours(1));
        // ExportAdaptors publishes the adaptors that are children of the registered object, so the
        // adaptor belongs to the service and goes with it; that is why no pointer is kept. The
        // well-known name is claimed last, so whoever finds the name also finds the object behind
        // it.
        new NautilusPreviewerAdaptor(service.get(), serviceBus, Registration::objectPath);
        ASSERT_TRUE(serviceBus.registerObject(Registration::objectPath, service.get(), QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(serviceBus.registerService(Registration::busName));
        manager = std::make_unique<FileManager>(managerBus);

        // The picture lies inside the Photos folder, so the top level of this archive has two
        // rows, Photos and README.md, which is what the first test expects to see listed.
        ZipBuilder first;
        first.addDirectory("Photos/");
        first.add("Photos/Beach.jpg", std::string(3000, 'b'));
        first.add("README.md", "# read me");
        archive = writeZip("Holiday Photos.zip", first);
        ZipBuilder second;
        second.add("notes.txt", "n");
        otherArchive = writeZip("Backup.zip", second);
    }
    void TearDown() override
    {
        // The file manager goes first, so that the signals caused by taking the rest down no
        // longer reach it.
        manager.reset();
        // GoogleTest runs TearDown even after an ASSERT in SetUp failed. Without a host there was
        // no service, object or name to take back.
        if (!host)
            return PreviewFixture::TearDown();
        // The bus is shared, and the next SetUp asserts that it can claim this same name.
        serviceBus.unregisterService(Registration::busName);
        serviceBus.unregisterObject(Registration::objectPath);
        service.reset();
        // The host owns the controller's view, which is the controller itself.
        host->hide();
        // Gives up the fixture's ownership without deleting. With both owners left in place the
        // controller would be destroyed twice, once by the host and once by the smart pointer.
        controller.release();
        host.reset();
        PreviewFixture::TearDown();
        QDBusConnection::disconnectFromBus(serviceBus.name());
        QDBusConnection::disconnectFromBus(managerBus.name());
    }

    // The window is up with the preview of this archive, listed.
    bool showsArchive(const std::filesystem::path& path)
    {
        // Polls, because a reply to ShowFile does not mean that the listing is finished. The path
        // and the title are checked along with the state, as a window still browsing the previous
        // archive would otherwise pass at once. On a timeout the result is false.
        return waitUntil([&] {
            return controller->display() == Display::browsing && controller->archiveURL() == path && host->isVisible()
                   && !host->showsMessage() && host->windowTitle() == QString::fromStdString(path.filename().string());
        });
    }
    QString messageText(const char* label) const
    {
        // The text counts only while the host shows a message, so words left in a label behind an
        // archive preview read as empty. The case table relies on this: an empty title there means
        // that no message is up.
        const auto* text = host->findChild<QLabel*>(QString::fromLatin1(label));
        return text && host->showsMessage() ? text->text() : QString();
    }

    void save(const QString& name)
    {
        // Lets pending layout and paint events run first, so that the picture shows the finished
        // window.
        QCoreApplication::processEvents();
        const QString folder = test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_DEFAULT_DIR));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(name + ".png");
        // The picture is measured in device pixels and the window in logical ones, so the sizes
        // are compared through the ratio: at a ratio of 2, a window 800 wide gives a picture 1600
        // wide.
        const QPixmap picture = host->grab();
        // The whole window, as large as the screen lets it be (the offscreen screen is 800 wide).
        EXPECT_EQ(picture.size(), host->size() * picture.devicePixelRatio());
        const QScreen* screen = host->screen();
        // The expected size is worked out from the current screen and style instead of being a
        // fixed number, so the check also holds where the screen is too small for the full window.
        EXPECT_EQ(host->size(), PreviewHost::fittedSize(PreviewHost::windowSize, screen->availableGeometry().size(),
                                                        host->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, host.get())));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << '\n';
    }

    static inline int counter = 0;
    // QDBusConnection has no default constructor. An empty name makes a placeholder that is not
    // connected until SetUp assigns the real one.
    QDBusConnection serviceBus{QString()};
    QDBusConnection managerBus{QString()};
    // The service refers to the host, so it is declared after it: members are destroyed in reverse
    // order, which takes the service down first even where TearDown did not get to it.
    std::unique_ptr<PreviewHost> host;
    std::unique_ptr<SpacePreviewService> service;
    std::unique_ptr<FileManager> manager;
    QList<QUrl> handedOver;
    bool handlerStarts = true;
    std::filesystem::path archive;
    std::filesystem::path otherArchive;
};

TEST_F(SpacePreviewTest, ShowFileOpensThePreviewOfTheArchiveAndTellsTheFileManager)
{
    // The last argument asks to close a preview that is already showing this file. None is up yet,
    // so the same call that later closes the window opens it here.
    ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:3a00007", true));
    ASSERT_TRUE(showsArchive(archive));
    EXPECT_EQ(names(), (std::vector<std::string>{"Photos", "README.md"}));
    EXPECT_EQ(manager->property("Visible"), QVariant(true));
    EXPECT_EQ(manager->property("ParentHandle"), QVariant("x11:3a00007"));
    // The PropertiesChanged signal arrives on its own, apart from the replies, so it has to be
    // waited for before the list is compared.
    ASSERT_TRUE(waitUntil([&] { return !manager->visibleChanges().isEmpty(); }));
    EXPECT_EQ(manager->visibleChanges(), QList<bool>{true}) << "the file manager's cache must hear of it";
    EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(SpacePreviewTest, SpaceAgainClosesAndSelectionUpdatesSwitchTheFile)
{
    ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:0", true));
    ASSERT_TRUE(showsArchive(archive));

    // With false as the last argument the call is an update and must not close the window. Visible
    // stays true throughout, so no change is announced for it.
    ASSERT_TRUE(manager->showFile(uriOf(otherArchive), "x11:0", false));
    EXPECT_TRUE(showsArchive(otherArchive)) << "a selection update while the preview is up shows the new file";

    // Same file, but now with true: this is what turns the request into a close.
    ASSERT_TRUE(manager->showFile(uriOf(otherArchive), "x11:0", true));
    EXPECT_FALSE(host->isVisible()) << "Space pressed again in the file manager closes the preview";
    EXPECT_EQ(manager->property("Visible"), QVariant(false));

    ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:0", true));
    EXPECT_TRUE(showsArchive(archive)) << "and the next Space opens it again";

    EXPECT_TRUE(manager->close());
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(manager->close()) << "closing a closed preview is no error";
    EXPECT_EQ(manager->property("Visible"), QVariant(false));

    // Newer releases add an activation token.
    const QDBusMessage reply = manager->call(interfaceName, "ShowFile", {uriOf(otherArchive), QString("wayland:abc"), true, QString("token")});
    // Sent through call() because showFile() passes three arguments. The extra string changes the
    // signature from ssb to ssbs, which the service has to accept as well.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(showsArchive(otherArchive));
    EXPECT_EQ(manager->property("ParentHandle"), QVariant("wayland:abc"));

    // Five changes for seven requests: open gives true, the switch to the other archive nothing,
    // Space false, the next Space true, Close false, the second Close nothing, and the call with
    // the token true. A signal sent without a real change would make the list longer.
    ASSERT_TRUE(waitUntil([&] { return manager->visibleChanges().size() == 5; }));
    EXPECT_EQ(manager->visibleChanges(), (QList<bool>{true, false, true, false, true}));
}

TEST_F(SpacePreviewTest, ArrowKeysAskTheFileManagerToMoveItsSelection)
{
    ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:0", true));
    ASSERT_TRUE(showsArchive(archive));
    const struct {
        Qt::Key key;
        uint direction;
    } keys[] = {{Qt::Key_Up, 2}, {Qt::Key_Down, 3}, {Qt::Key_Left, 4}, {Qt::Key_Right, 5}};
    for (const auto& key : keys) {
        const qsizetype before = manager->directions.size();
        // The key goes to the table inside the preview and not to the window, so this also covers
        // the way a key press takes from there to the host. The table must not keep the arrow for
        // moving its own selection.
        QTest::keyClick(controller->view().tableView(), key.key);
        ASSERT_TRUE(waitUntil([&] { return manager->directions.size() == before + 1; })) << key.key;
        EXPECT_EQ(manager->directions.back(), key.direction) << key.key;
        EXPECT_TRUE(showsArchive(archive)) << "the file manager picks the next file, not the preview";
    }
    // Closing from inside the preview involves no call from the file manager, yet the Visible
    // property has to follow.
    QTest::keyClick(controller->view().tableView(), Qt::Key_Space);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(manager->property("Visible"), QVariant(false));
}

TEST_F(SpacePreviewTest, WhatIsNoArchiveGoesToItsApplicationOrIsNamedInTheWindow)
{
    test::writeFile(scratch / "notes.txt", "plain words\n");
    // By its bytes this file is a ZIP like any other; the office parts inside are what sets it
    // apart from an archive.
    ZipBuilder document;
    document.add("[Content_Types].xml", "<Types/>");
    document.add("word/document.xml", "<document/>");
    writeZip("Report.docx", document);
    // The reverse case: a real archive whose file name has no extension to go by.
    ZipBuilder unnamed;
    unnamed.add("inside.txt", "i");
    writeZip("download", unnamed);
    std::filesystem::create_directory(scratch / "Photos");

    struct Case {
        const char* name;
        QString uri;
        // Also decides the last argument of ShowFile below: a row that follows the selection sends
        // false, a row that stands for pressing Space sends true.
        bool previewUp;     // a preview is on screen, and this is the file manager following its selection
        bool handlerStarts;
        bool handedOver;
        QString title;      // empty: no message in the window
        QString detail;
    };
    const QString walking = "Corvale’s preview shows archives. Press Space to close it, or an arrow key for the next file.";
    // The first three rows use the same file. With no preview up it goes to its application; if
    // none starts, the window says so; with a preview already up it is not handed over at all, as
    // walking through a folder would otherwise open one application after another. A folder, a
    // missing file and a file in the trash are not handed over even though the handler would
    // succeed.
    const Case cases[] = {
        {"a text file goes to its application", uriOf(scratch / "notes.txt"), false, true, true, {}, {}},
        {"no application for it", uriOf(scratch / "notes.txt"), false, false, true, "“notes.txt” is not an archive",
         "No application could be started to open it."},
        {"walking past a text file", uriOf(scratch / "notes.txt"), true, true, false, "“notes.txt” is not an archive", walking},
        {"an office document is a ZIP inside, but no archive", uriOf(scratch / "Report.docx"), false, true, true, {}, {}},
        {"a folder", uriOf(scratch / "Photos"), false, true, false, "“Photos” is a folder", walking},
        {"a file that is gone", uriOf(scratch / "gone.txt"), false, true, false, "“gone.txt” can’t be found", "It may have been moved or deleted."},
        {"the trash", "trash:///old.zip", false, true, false, "“old.zip” is not in a local folder",
         "Corvale’s preview can show only files stored on this computer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list would otherwise still hold the file of an earlier row, and each row compares it
        // as a whole.
        handedOver.clear();
        handlerStarts = c.handlerStarts;
        if (c.previewUp) {
            ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:0", true));
            ASSERT_TRUE(showsArchive(archive));
        }
        ASSERT_TRUE(manager->showFile(c.uri, "x11:0", !c.previewUp));
        EXPECT_EQ(handedOver, c.handedOver ? QList<QUrl>{QUrl(c.uri)} : QList<QUrl>{});
        // Window, property and message must agree: a file that was handed over leaves no window
        // behind, and one that was not is explained in a visible window.
        const bool message = !c.title.isEmpty();
        EXPECT_EQ(host->isVisible(), message);
        EXPECT_EQ(manager->property("Visible"), QVariant(message));
        EXPECT_EQ(messageText("messageTitle"), c.title);
        EXPECT_EQ(messageText("messageDetail"), c.detail);
        if (message) {
            EXPECT_EQ(host->windowTitle(), c.title);
        }

        // Never stuck: the next archive shows in the same window.
        ASSERT_TRUE(manager->showFile(uriOf(otherArchive), "x11:0", false));
        EXPECT_TRUE(showsArchive(otherArchive));
        // Each row has to start with the window closed, or the rows that stand for a first press
        // of Space would run under other conditions.
        ASSERT_TRUE(manager->close());
    }

    ASSERT_TRUE(manager->showFile(uriOf(scratch / "download"), "x11:0", true));
    EXPECT_TRUE(showsArchive(scratch / "download")) << "a ZIP without a name that says so is still an archive";
    // Still empty because the last row of the table cleared the list and handed nothing over, so a
    // hand-over of the download file would show here.
    EXPECT_TRUE(handedOver.isEmpty());
    ASSERT_TRUE(manager->showFile("", "", false));
    EXPECT_TRUE(host->showsMessage()) << "an empty request gets words, not a crash";
}

TEST_F(SpacePreviewTest, PictureOfThePreviewOpenedThroughShowFile)
{
    // Fixes the language and number format for the pictures, so that they do not depend on the
    // settings of the machine. The system's locale is put back at the end for the tests that
    // follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(manager->showFile(uriOf(archive), "x11:0", true));
    ASSERT_TRUE(showsArchive(archive));
    save("space-preview-showfile");

    test::writeFile(scratch / "notes.txt", "plain words\n");
    ASSERT_TRUE(manager->showFile(uriOf(scratch / "notes.txt"), "x11:0", false));
    ASSERT_TRUE(host->showsMessage());
    save("space-preview-not-an-archive");
    QLocale::setDefault(QLocale::system());
}

// The part after "x11:" must be plain hexadecimal digits for a window id from 1 to ffffffff.
// 100000000 is one more than 32 bits can hold, and 0 names no window. A leading space, a minus
// sign and a 0x prefix are refused, although parsers such as strtoul would take them. Capital
// digits are fine, a capital X in the scheme is not.
TEST(SpacePreviewWindowHandle, OnlyAnX11WindowIdPlacesThePreview)
{
    const struct {
        const char* handle;
        std::optional<WId> window;
    } cases[] = {
        {"x11:3a00007", WId(0x3a00007)}, {"x11:ABCDEF", WId(0xabcdef)}, {"x11:ffffffff", WId(0xffffffff)},
        {"x11:0", std::nullopt},          {"x11:", std::nullopt},        {"x11:zz", std::nullopt},
        {"x11:-1", std::nullopt},         {"x11: 1a", std::nullopt},     {"x11:100000000", std::nullopt},
        {"x11:0x1a", std::nullopt},       {"X11:1a", std::nullopt},      {"wayland:abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpacePreviewService::x11Window(QString::fromLatin1(c.handle)), c.window) << c.handle;
}

// Records what a host asks of its controller, in order.
class RecordingController : public QWidget, public QuickLookPreviewing {
public:
    // The recorder is its own view, so one object plays both parts, and the host that takes the
    // view owns the recorder as well.
    QWidget* previewView() override { return this; }
    QSize preferredContentSize() const override { return PreviewHost::windowSize; }
    // Completes at once and without an error, so the host never waits and the order of the calls
    // depends on the host alone.
    void preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler) override
    {
        calls << "prepare " + url.fileName();
        completionHandler(std::nullopt);
    }
    void viewWillDisappear() override { calls << QStringLiteral("disappear"); }
    QStringList calls;
};

// The rule under test: each prepare is matched by one disappear when that preview ends, whether
// through a message, another file or closing the window.
TEST(SpacePreviewHost, TheControllerHearsWhenEachPreviewEnds)
{
    auto* controller = new RecordingController;
    PreviewHost host(controller, {}, nullptr, PreviewHost::ArrowKeys::reportToCaller);
    host.showArchive("/a/one.zip");
    // The archive already on show is not prepared again, so this line adds no entry to the record.
    host.showArchive("/a/one.zip");
    host.showMessage("“x.txt” is not an archive", "");
    host.showMessage("“y.txt” is not an archive", "");
    host.showArchive("/a/two.zip");
    host.show();
    host.close();
    host.showArchive("/a/two.zip");
    // The first message ends one.zip; the second finds no preview to end and adds nothing. After
    // close() the same two.zip is prepared anew, as its preview had ended. No final disappear is
    // listed, because that preview is still open when the record is compared.
    EXPECT_EQ(controller->calls, (QStringList{"prepare one.zip", "disappear", "prepare two.zip", "disappear", "prepare two.zip"}));

    auto* walking = new RecordingController;
    // Without the last argument the host keeps the arrow keys for itself and walks the two files
    // it was given.
    PreviewHost several(walking, {"/a/one.zip", "/a/two.zip"});
    several.show();
    several.showFile(0);
    QTest::keyClick(&several, Qt::Key_Right);
    QTest::keyClick(&several, Qt::Key_Right);
    // The second Right wraps round: index 0 goes to 1 and then back to 0, so one.zip is prepared a
    // second time.
    EXPECT_EQ(several.currentIndex(), 0) << "with the files of its own, the host still walks them itself";
    several.close();
    EXPECT_EQ(walking->calls, (QStringList{"prepare one.zip", "disappear", "prepare two.zip", "disappear", "prepare one.zip", "disappear"}));
}

TEST(SpacePreviewIdle, OnlyAHiddenPreviewWithoutCallsMayEnd)
{
    ScratchFolder scratch;
    ZipBuilder zip;
    zip.add("a.txt", "a");
    const auto path = zip.write(scratch / "a.zip");
    auto* controller = new RecordingController;
    PreviewHost host(controller, {}, nullptr, PreviewHost::ArrowKeys::reportToCaller);
    // An idle time of 100 milliseconds keeps the test short. The callback for other files is left
    // empty, as the test shows an archive and nothing has to be handed over.
    SpacePreviewService service(host, SpacePreviewService::builtInArchiveTypes(), {}, std::chrono::milliseconds(100));
    QSignalSpy idle(&service, &SpacePreviewService::idle);
    ASSERT_TRUE(idle.wait(5000)) << "started by the bus and never asked";
    service.showFile(uriOf(path), "x11:0", true);
    ASSERT_TRUE(host.isVisible());
    // Four times the idle limit, so a timer that kept running behind the visible window would have
    // fired by now. The count of 1 is the signal from before the first call.
    QTest::qWait(400);
    EXPECT_EQ(idle.count(), 1) << "not while the preview is on screen";
    QTest::keyClick(&host, Qt::Key_Escape);
    ASSERT_FALSE(host.isVisible());
    EXPECT_TRUE(idle.wait(5000)) << "closed and left alone";
}

// The opt-in: our service file in the user's services folder, and nothing else touched.
class SpacePreviewRegistrationTest : public ::testing::Test {
protected:
    // The members are set up before the constructor's body runs, so the scratch folder and the
    // text exist here even though they are declared further down.
    SpacePreviewRegistrationTest() { test::writeFile(scratch / "template.service", templateText); }

    // The paths lie in the scratch folder, so the user's real service files are not touched. The
    // program path need not exist, but it has a space in it to show that the written command line
    // is quoted. Without a bus, nobody can be asked who holds the name.
    Registration registration(std::optional<QDBusConnection> bus = std::nullopt, std::string folder = "data/dbus-1/services")
    {
        return Registration(path("template.service"), "/opt/My Apps/Corvale.app/bin/corvale-preview", path(folder), std::move(bus));
    }
    QString path(const std::string& relative) const { return QString::fromStdString((scratch / relative).string()); }
    std::filesystem::path serviceFile() const { return scratch / "data/dbus-1/services/org.gnome.NautilusPreviewer.service"; }

    // The marker line is what tells our file from another previewer's. The text below it, without
    // a marker, stands for a file that must be left alone.
    const std::string templateText = Registration::marker.toStdString() +
                                     "\n[D-BUS Service]\nName=org.gnome.NautilusPreviewer\nExec=corvale-preview --serve-space-preview\n";
    const std::string foreignText = "[D-BUS Service]\nName=org.gnome.NautilusPreviewer\nExec=/usr/libexec/another-previewer\n";
    ScratchFolder scratch;
};

TEST_F(SpacePreviewRegistrationTest, EnableWritesOurFileAndDisableRemovesOnlyOurs)
{
    Registration job = registration();
    Registration::Outcome enabled = job.enable();
    EXPECT_TRUE(enabled.succeeded) << enabled.line.toStdString();
    EXPECT_TRUE(enabled.line.startsWith("Space preview enabled: ")) << enabled.line.toStdString();
    EXPECT_TRUE(enabled.line.contains(QString::fromStdString(serviceFile().string())));
    // The bus runs a launcher that names this copy's preview and the file itself, so that it
    // can hand over to the system's previewer once the copy is gone (the process tests run it).
    const std::string written = test::readFile(serviceFile());
    // Only the two ends of the launcher line are compared, not the shell script between the single
    // quotes. After sh -c and the script, the first word becomes $0, the preview's path $1 and the
    // service file's path $2.
    const std::string head = Registration::marker.toStdString() + "\n[D-BUS Service]\nName=org.gnome.NautilusPreviewer\nExec=\"/bin/sh\" \"-c\" '";
    const std::string tail = "' \"corvale-space-preview\" \"/opt/My Apps/Corvale.app/bin/corvale-preview\" \"" + serviceFile().string() + "\"\n";
    EXPECT_EQ(written.substr(0, head.size()), head) << written;
    // Must stop the test: for a shorter text the unsigned subtraction below would wrap round, and
    // substr would throw.
    ASSERT_GT(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail) << written;
    // The marker, the section heading, Name and Exec make four lines. A fifth line break would
    // mean that the script had split the Exec entry, which a service file does not allow.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4) << "the launcher is on the Exec line: " << written;
    EXPECT_TRUE(job.enable().succeeded) << "enabling twice rewrites our own file";

    const Registration::Outcome disabled = job.disable();
    EXPECT_TRUE(disabled.succeeded);
    EXPECT_EQ(disabled.line, "Space preview disabled: removed " + QString::fromStdString(serviceFile().string()) + ".");
    EXPECT_FALSE(std::filesystem::exists(serviceFile()));
    const Registration::Outcome again = job.disable();
    EXPECT_TRUE(again.succeeded) << "nothing to remove is no failure";
    EXPECT_TRUE(again.line.startsWith("Space preview was not enabled: there is no ")) << again.line.toStdString();
}

TEST_F(SpacePreviewRegistrationTest, AnotherPreviewersFileIsNeverTouched)
{
    std::filesystem::create_directories(serviceFile().parent_path());
    // The second text begins with a comment line holding just ten characters of the marker, so a
    // partial match must not be enough to claim the file.
    for (const std::string& text : {foreignText, std::string("# " + Registration::marker.toStdString().substr(2, 10) + "\n") + foreignText}) {
        test::writeFile(serviceFile(), text);
        Registration job = registration();
        const Registration::Outcome enabled = job.enable();
        EXPECT_FALSE(enabled.succeeded);
        EXPECT_TRUE(enabled.line.contains("belongs to another previewer")) << enabled.line.toStdString();
        // Enabling fails, since Space would not reach our preview, but disabling succeeds: nothing
        // of ours is registered, which is the state that was asked for.
        const Registration::Outcome disabled = job.disable();
        EXPECT_TRUE(disabled.succeeded);
        EXPECT_TRUE(disabled.line.contains("belongs to another previewer and stays")) << disabled.line.toStdString();
        EXPECT_EQ(test::readFile(serviceFile()), text);
    }
}

TEST_F(SpacePreviewRegistrationTest, FailuresAreSaidAndLeaveNothing)
{
    std::filesystem::remove(scratch / "template.service");
    const Registration::Outcome noTemplate = registration().enable();
    EXPECT_FALSE(noTemplate.succeeded);
    EXPECT_TRUE(noTemplate.line.startsWith("Space preview not enabled: The job description ")) << noTemplate.line.toStdString();
    EXPECT_FALSE(std::filesystem::exists(serviceFile()));

    test::writeFile(scratch / "template.service", templateText);
    // A plain file where a folder is needed makes creating data/dbus-1/services fail, whatever
    // rights the user running the tests has.
    test::writeFile(scratch / "data", "a file where the data folder should be");
    const Registration::Outcome noFolder = registration().enable();
    EXPECT_FALSE(noFolder.succeeded);
    EXPECT_TRUE(noFolder.line.startsWith("Space preview not enabled: The folder ")) << noFolder.line.toStdString();
}

TEST_F(SpacePreviewRegistrationTest, EnablingSaysWhenAnotherPreviewerHoldsTheName)
{
    ASSERT_FALSE(sharedBus().address().isEmpty());
    // This second connection plays the other previewer from within the test program, so the
    // process the bus reports for the name is the test's own, and that number must appear in the
    // message.
    QDBusConnection other = QDBusConnection::connectToBus(sharedBus().address(), "another previewer");
    ASSERT_TRUE(other.registerService(Registration::busName));
    const Registration::Outcome enabled = registration(other).enable();
    EXPECT_TRUE(enabled.succeeded);
    EXPECT_TRUE(enabled.line.contains(QString("another previewer (process %1) holds org.gnome.NautilusPreviewer until it ends")
                                          .arg(QCoreApplication::applicationPid())))
        << enabled.line.toStdString();
    EXPECT_TRUE(std::filesystem::exists(serviceFile()));
    // The in-process tests claim this name on the same shared bus, so it has to be free again.
    other.unregisterService(Registration::busName);
    QDBusConnection::disconnectFromBus("another previewer");
}

// The real program, started by the bus from the file that --enable-space-preview wrote.
class SpacePreviewProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"data", "home", "config", "cache"})
            std::filesystem::create_directories(scratch / folder);
        std::filesystem::create_directories(scratch / "runtime");
        // The XDG base directory rules want the runtime folder open to its owner alone, hence
        // replacing whatever rights it was created with.
        std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        environment = QProcessEnvironment::systemEnvironment();
        const auto set = [&](const char* name, const char* folder) {
            environment.insert(name, QString::fromStdString((scratch / folder).string()));
        };
        set("XDG_DATA_HOME", "data");
        set("HOME", "home");
        set("XDG_CONFIG_HOME", "config");
        set("XDG_CACHE_HOME", "cache");
        set("XDG_RUNTIME_DIR", "runtime");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The system's services folder comes after the user's, as on a desktop; a test puts
        // its stand-in previewer there, in the last of the data folders.
        std::filesystem::create_directories(scratch / "system/dbus-1/services");
        environment.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share:" + QString::fromStdString((scratch / "system").string()));
        // The daemon gets the environment too, because programs it starts inherit their
        // surroundings from it: this is how the preview ends up with the scratch folders and the
        // offscreen platform.
        bus = std::make_unique<PrivateBus>(QStringList{QString::fromStdString((scratch / "data/dbus-1/services").string()),
                                                       QString::fromStdString((scratch / "system/dbus-1/services").string())},
                                           environment);
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
        // The address is known only once the daemon runs. It is added for the programs that run()
        // starts, which find the session bus through this variable.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        connection = QDBusConnection::connectToBus(bus->address(), "process test");
        ASSERT_TRUE(connection.isConnected());
    }
    void TearDown() override
    {
        // The bus started the previewer, so it is no child of ours: it is ended by the pid the
        // bus gives for its name.
        const QDBusReply<uint> pid = connection.interface()->servicePid(Registration::busName);
        if (pid.isValid() && pid.value() > 0) {
            ::kill(pid_t(pid.value()), SIGTERM);
            // Waits for the process to be really gone, so that it does not outlive the scratch
            // folder it works in.
            EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid.value())); }));
        }
        QDBusConnection::disconnectFromBus("process test");
        bus.reset();
    }

    struct Run {
        int status;
        QString out;
        QString err;
    };
    // Blocking is fine here, as the bus and the previewer are processes of their own and do not
    // need this event loop. The minute is an upper limit; a program that finishes sooner is
    // returned at once.
    Run run(const QStringList& arguments, const QString& program = QStringLiteral(CORVALE_BUNDLE_DIR "/bin/corvale-preview"))
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    // A method call to a name without an owner makes the bus start the program registered for it,
    // so merely reading a property can start a previewer. The long limit leaves time for that.
    QVariant property(const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(Registration::busName, Registration::objectPath,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << interfaceName << name;
        const QDBusMessage reply = connection.call(get, QDBus::Block, 60000);
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().front().value<QDBusVariant>().variant();
    }
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Registration::busName, Registration::objectPath, interfaceName, method);
        message.setArguments(arguments);
        return connection.call(message, QDBus::Block, 60000);
    }

    ScratchFolder scratch;
    QProcessEnvironment environment;
    std::unique_ptr<PrivateBus> bus;
    QDBusConnection connection{QString()};
};

TEST_F(SpacePreviewProcessTest, TheBusStartsThePreviewThatEnableRegistered)
{
    const std::filesystem::path serviceFile = scratch / "data/dbus-1/services/org.gnome.NautilusPreviewer.service";
    const Run enabled = run({"--enable-space-preview"});
    EXPECT_EQ(enabled.status, 0) << enabled.err.toStdString();
    EXPECT_TRUE(enabled.out.startsWith("Space preview enabled: ")) << enabled.out.toStdString();
    EXPECT_EQ(enabled.out.count('\n'), 1) << "one line";
    ASSERT_TRUE(std::filesystem::exists(serviceFile));

    ZipBuilder zip;
    zip.add("inside/a.txt", "a");
    const auto archive = zip.write(scratch / "Started by the bus.zip");
    // Nothing has run as a server so far; this call makes the bus start the registered program and
    // is held until that program can answer it.
    const QDBusMessage shown = call("ShowFile", {uriOf(archive), QString("x11:0"), true});
    ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
    EXPECT_EQ(property("Visible"), QVariant(true));

    const Run again = run({"--enable-space-preview"});
    EXPECT_TRUE(again.out.startsWith("Space preview enabled: ")) << "our own running preview is no other previewer: " << again.out.toStdString();
    // The name is already taken by the running preview, so a second server must give up with
    // status 1 instead of waiting for its turn.
    const Run second = run({Registration::serveFlag});
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.err.contains("another previewer already answers Space")) << second.err.toStdString();

    EXPECT_EQ(call("ShowFile", {uriOf(archive), QString("x11:0"), true}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(property("Visible"), QVariant(false)) << "the second Space closes it";
    EXPECT_EQ(call("ShowFile", {uriOf(archive), QString("x11:0"), false}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(property("Visible"), QVariant(true)) << "an update with no preview up shows one";

    const Run disabled = run({"--disable-space-preview"});
    EXPECT_EQ(disabled.status, 0);
    EXPECT_TRUE(disabled.out.startsWith("Space preview disabled: removed ")) << disabled.out.toStdString();
    EXPECT_FALSE(std::filesystem::exists(serviceFile));
    // Gives a preview that wrongly quits on disabling the time to do so. The service file is gone,
    // so the bus could not start a new one to answer the next read in its place.
    QTest::qWait(300);
    EXPECT_EQ(property("Visible"), QVariant(true)) << "the open preview stays until it is closed";
    EXPECT_EQ(call("Close", {}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return !connection.interface()->isServiceRegistered(Registration::busName).value(); }))
        << "then it ends, as the bus would not start it again";
}

// A copy of the preview that enabled Space and was then deleted, as a purge of the package or
// a removed build folder leaves it: its service file must not keep the name from the system.
class SpacePreviewAfterRemovalTest : public SpacePreviewProcessTest {
protected:
    void SetUp() override
    {
        SpacePreviewProcessTest::SetUp();
        // An ASSERT that fails in the base class leaves only that function, so the result has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        const auto copy = scratch / "Removed.app";
        std::filesystem::create_directories(copy / "bin");
        std::filesystem::create_directories(copy / "share/corvale");
        // The program and its job description keep their places relative to each other, as in the
        // bundle, so that the copy can register itself.
        std::filesystem::copy_file(CORVALE_BUNDLE_DIR "/bin/corvale-preview", copy / "bin/corvale-preview");
        std::filesystem::copy_file(CORVALE_BUNDLE_DIR "/share/corvale/com.ostrevan.corvale.space-preview.service",
                                   copy / "share/corvale/com.ostrevan.corvale.space-preview.service");
        const Run enabled = run({"--enable-space-preview"}, QString::fromStdString((copy / "bin/corvale-preview").string()));
        ASSERT_EQ(enabled.status, 0) << enabled.err.toStdString();
        ASSERT_TRUE(std::filesystem::exists(userFile));
        // Done only after enabling: the service file stays in the user's folder and now names a
        // program that no longer exists.
        std::filesystem::remove_all(copy);
        ZipBuilder zip;
        zip.add("a.txt", "a");
        archive = zip.write(scratch / "selected.zip");
    }
    // Called by the test itself and not by SetUp, because the other test needs a system without a
    // previewer. The record's path is quoted on the Exec line since it contains spaces.
    void installSystemPreviewer()
    {
        test::writeFile(scratch / "system/dbus-1/services/org.gnome.NautilusPreviewer.service",
                        "[D-BUS Service]\nName=org.gnome.NautilusPreviewer\nExec=" CORVALE_STAND_IN_PREVIEWER " \"" + shownRecord.string() + "\"\n");
    }
    std::string shown() const { return std::filesystem::exists(shownRecord) ? test::readFile(shownRecord) : std::string(); }

    const std::filesystem::path userFile = scratch / "data/dbus-1/services/org.gnome.NautilusPreviewer.service";
    const std::filesystem::path shownRecord = scratch / "shown by the system's previewer.txt";
    std::filesystem::path archive;
};

TEST_F(SpacePreviewAfterRemovalTest, SpaceReachesTheSystemsPreviewerAndOurFileGoes)
{
    installSystemPreviewer();
    // The user's folder comes first, so the bus still picks our leftover file. Its launcher finds
    // the program gone, removes the file and passes the name on to the system's previewer, which
    // answers this very call.
    const QDBusMessage first = call("ShowFile", {uriOf(archive), QString("x11:0"), true});
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    EXPECT_EQ(shown(), uriOf(archive).toStdString() + "\n") << "the first Space after the removal already works";
    EXPECT_FALSE(std::filesystem::exists(userFile));
    const QDBusReply<uint> pid = connection.interface()->servicePid(Registration::busName);
    ASSERT_TRUE(pid.isValid());
    EXPECT_EQ(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid.value()))).fileName(), "StandInPreviewer");

    // Ended, and started again for the next Space: now from the system's file alone.
    EXPECT_EQ(call("Close", {}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return !connection.interface()->isServiceRegistered(Registration::busName).value(); }));
    const QDBusMessage second = call("ShowFile", {uriOf(archive), QString("x11:0"), true});
    ASSERT_EQ(second.type(), QDBusMessage::ReplyMessage) << second.errorMessage().toStdString();
    EXPECT_EQ(shown(), uriOf(archive).toStdString() + "\n" + uriOf(archive).toStdString() + "\n");
}

TEST_F(SpacePreviewAfterRemovalTest, WithoutASystemPreviewerTheCallFailsOnceAndOurFileGoes)
{
    // The launcher has nobody to hand over to, so this call cannot be answered. It still has to
    // remove the file, or later presses of Space would run into it again.
    const QDBusMessage first = call("ShowFile", {uriOf(archive), QString("x11:0"), true});
    EXPECT_EQ(first.type(), QDBusMessage::ErrorMessage);
    EXPECT_FALSE(std::filesystem::exists(userFile));
    // As if our file had never been there: the bus knows no previewer at all.
    const QDBusMessage second = call("ShowFile", {uriOf(archive), QString("x11:0"), true});
    EXPECT_EQ(second.errorName(), "org.freedesktop.DBus.Error.ServiceUnknown") << second.errorMessage().toStdString();
    EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace corvale

#include "SpacePreviewTests.moc"
