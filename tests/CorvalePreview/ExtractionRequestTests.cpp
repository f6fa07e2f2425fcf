// The agent client against a stand-in agent on a private session bus of its own.
#include "tests/CorvalePreview/PreviewFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RuntimeFolder.h"

#include "Platform/Core/AgentProtocol.h"
#include "Platform/Gui/Colors.h"

#include <QDBusConnection>
#include <cstdlib>
#include <set>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace corvale {
namespace {

using test::PrivateBus;
using test::ZipBuilder;

// A private bus for the whole test program, gone when the program ends.
PrivateBus& privateBus()
{
    // The object is constructed by the first call, and each later call gets the same one back, so
    // the tests share one bus and need connection names of their own.
    static PrivateBus bus;
    return bus;
}

// Answers the agent's two methods as told, and remembers what it was asked.
class FakeAgent : public QDBusVirtualObject {
public:
    // With later, the message is kept and no reply goes out until the test sends one, which lets a
    // test act while a call is still open.
    enum class Answer { yes, no, later };
    Answer answer = Answer::yes;
    // Takes each message on the agent's interface, whatever the answer; pending takes just those
    // still owed a reply. Both keep the order of arrival.
    QList<QDBusMessage> calls;
    QList<QDBusMessage> pending;

    // Qt D-Bus reads the result as handled or not: after false it sends the caller an error
    // itself.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Messages on other interfaces are turned away before they are recorded, so a test that
        // counts calls counts agent requests alone.
        if (message.interface() != AgentProtocol::interfaceName)
            return false;
        calls.push_back(message);
        if (answer == Answer::later) {
            // Without this mark Qt D-Bus would send an automatic reply when the handler returns.
            // It is set before the copy goes into pending, so that the copy belongs to a call
            // still unanswered.
            message.setDelayedReply(true);
            pending.push_back(message);
            return true;
        }
        // The reply is one boolean, true for yes and false for no. The member is not looked at, so
        // both agent methods get the same answer.
        connection.send(message.createReply(answer == Answer::yes));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Gives each test two connections to the same bus: client goes to the controller's requester,
// service plays the agent, so requests really pass through the daemon. SetUp opens an archive but
// starts no agent; a test starts it with the answer it needs, and TearDown stops it if it still
// runs.
class ExtractionRequestTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so it must cope
        // with connections that were not opened.
        ASSERT_FALSE(privateBus().address().isEmpty()) << "dbus-daemon did not start";
        // Qt keeps connections by name. A new number for each test gives client1 and service1,
        // then client2 and service2, so no test picks up a connection of the one before.
        const QString suffix = QString::number(++counter);
        client = QDBusConnection::connectToBus(privateBus().address(), QStringLiteral("client") + suffix);
        service = QDBusConnection::connectToBus(privateBus().address(), QStringLiteral("service") + suffix);
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(service.isConnected());

        ZipBuilder zip;
        zip.add("folder/inner.txt", "i");
        zip.add("alpha.txt", "a");
        zip.add("zeta.txt", "z");
        makeController();
        // The bus belongs to the requester of this one controller: a test that makes another
        // controller has to set it again before the first click.
        controller->extractionRequester().setBus(client);
        archive = writeZip("request me.zip", zip);
        open(archive);
    }
    void TearDown() override
    {
        // False when the test started no agent or has already stopped it, so the name and the
        // object are not unregistered twice.
        if (agentRunning)
            stopAgent();
        PreviewFixture::TearDown();
        // This drops the name from Qt's table; the connection itself closes when the last
        // QDBusConnection object for it, such as the fixture's member, is gone.
        QDBusConnection::disconnectFromBus(client.name());
        QDBusConnection::disconnectFromBus(service.name());
    }
    void startAgent(FakeAgent::Answer answer)
    {
        agent.answer = answer;
        // The object comes before the name: once the name is owned, a call can arrive, and it must
        // find the object in place.
        ASSERT_TRUE(service.registerVirtualObject(AgentProtocol::objectPath, &agent));
        // A name has one owner per bus and the bus is shared by the tests, so this counts on the
        // previous test having given it up.
        ASSERT_TRUE(service.registerService(AgentProtocol::serviceName));
        agentRunning = true;
    }
    void stopAgent()
    {
        // The reverse of startAgent: the name goes first, so that callers stop finding the service
        // before its object disappears.
        service.unregisterService(AgentProtocol::serviceName);
        service.unregisterObject(AgentProtocol::objectPath);
        agentRunning = false;
    }
    bool showsUnavailable() const
    {
        // This wording is for a bus without an agent. A refusal and a missing bus have texts of
        // their own, so the whole text is compared.
        return controller->view().statusLabel()->text() == "Extraction unavailable: open the Corvale app once, then retry.";
    }
    // value(1) is an invalid variant when the call has fewer than two arguments, and that too
    // becomes an empty list. The signature check in the first test is what shows that the list was
    // sent.
    QStringList itemsOf(const QDBusMessage& call) const { return call.arguments().value(1).toStringList(); }

    // Static because googletest makes a new fixture object for each test; a plain member would
    // start again at 0.
    static inline int counter = 0;
    // QDBusConnection has no default constructor, so both members start unconnected and SetUp
    // assigns the real connections.
    QDBusConnection client{QString()};
    QDBusConnection service{QString()};
    // Declared after the connections, so destroyed before them; TearDown has unregistered it by
    // then.
    FakeAgent agent;
    bool agentRunning = false;
    std::filesystem::path archive;
};

TEST_F(ExtractionRequestTest, DecompressSendsTheWholeArchiveAndSaysNothingOnYes)
{
    startAgent(FakeAgent::Answer::yes);
    // A row is selected on purpose, to show that this button ignores the selection. The summary is
    // read afterwards, because selecting may change the label.
    selectNamed({"alpha.txt"});
    const QString summary = controller->view().statusLabel()->text();
    controller->extractClicked();
    ASSERT_TRUE(test::waitUntil([&] { return agent.calls.size() == 1; }));
    const QDBusMessage call = agent.calls.front();
    EXPECT_EQ(call.member(), AgentProtocol::requestExtraction);
    // One string for the archive's path, then an array of strings for the items.
    EXPECT_EQ(call.signature(), "sas");
    EXPECT_EQ(call.arguments().value(0).toString(), QString::fromStdString(archive.string()));
    EXPECT_TRUE(itemsOf(call).isEmpty()) << "an empty list means everything, whatever is selected";
    // A label that stays the same gives nothing to wait for, so the reply gets ten rounds of
    // events to arrive before the texts are compared.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(controller->view().statusLabel()->text(), summary);
}

TEST_F(ExtractionRequestTest, ExtractSelectedSendsItemPathsInTableOrder)
{
    startAgent(FakeAgent::Answer::yes);
    controller->extractSelectedClicked();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(agent.calls.isEmpty()) << "nothing selected, nothing sent";

    // Named in the reverse of the table's order; the request must still list folder before
    // zeta.txt.
    selectNamed({"zeta.txt", "folder"});
    controller->extractSelectedClicked();
    ASSERT_TRUE(test::waitUntil([&] { return agent.calls.size() == 1; }));
    EXPECT_EQ(itemsOf(agent.calls.front()), (QStringList{"folder", "zeta.txt"}));

    controller->navigateTo(shareNode(controller->root(), controller->root()->child("folder")));
    selectNamed({"inner.txt"});
    controller->extractSelectedClicked();
    ASSERT_TRUE(test::waitUntil([&] { return agent.calls.size() == 2; }));
    // Item paths start at the top of the archive, not at the folder shown: inner.txt selected
    // inside folder goes out as folder/inner.txt.
    EXPECT_EQ(itemsOf(agent.calls.back()), (QStringList{"folder/inner.txt"}));
}

TEST_F(ExtractionRequestTest, NoAndUnreachableEachGiveTheirOwnOrangeAdvice)
{
    // An agent that answers is registered: opening the application once would not help it.
    startAgent(FakeAgent::Answer::no);
    controller->extractClicked();
    const QString refused = "Extraction unavailable: Corvale could not be started. Retry, or reinstall it.";
    ASSERT_TRUE(test::waitUntil([&] { return controller->view().statusLabel()->text() == refused; }));
    EXPECT_EQ(controller->view().statusLabel()->textColor(), Colors::systemOrange(controller->palette()));

    stopAgent();
    // Changing folder replaces the refusal with the summary, so the message awaited below can come
    // from the second click alone.
    controller->rootClicked();
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("folder")));
    ASSERT_FALSE(showsUnavailable()) << "the next folder restored the summary";
    // Capturing starts before the click, so that a line logged during the click itself is caught
    // too.
    testing::internal::CaptureStderr();
    controller->extractClicked();
    ASSERT_TRUE(test::waitUntil([&] { return showsUnavailable(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("CorvalePreview: agent unreachable: "), std::string::npos) << log;
}

TEST_F(ExtractionRequestTest, WithoutABusEveryRequestIsUnreachable)
{
    // A bus that is not there (an address nobody listens on, or no session bus at all)
    // answers like an absent agent: the log line, an orange message that says there is no
    // bus (opening the application would not help), and for the support page the log line
    // alone.
    const auto showsUnavailable = [&] {
        // Hides the fixture's helper of the same name, whose text is about opening the
        // application; here the bus itself is missing.
        return controller->view().statusLabel()->text() == "Extraction unavailable: no session bus is running.";
    };
    // The first round connects to a socket path that does not exist, the second uses a connection
    // name that was never opened.
    for (const bool unnamed : {false, true}) {
        QDBusConnection bus = unnamed ? QDBusConnection(QStringLiteral("never connected"))
                                      : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                      QStringLiteral("nowhere"));
        ASSERT_FALSE(bus.isConnected());
        controller->extractionRequester().setBus(bus);
        // The second round starts in the folder where the first one ended. Going to the top first
        // makes the next step a real change of folder, which clears the old message.
        controller->rootClicked();
        controller->navigateTo(shareNode(controller->root(), controller->root()->child("folder")));
        ASSERT_FALSE(showsUnavailable());
        testing::internal::CaptureStderr();
        controller->extractClicked();
        // The result is kept and checked later: a fatal assertion here would leave the test with
        // standard error still captured.
        const bool shown = test::waitUntil([&] { return showsUnavailable(); }, 3000);
        controller->supportClicked();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown) << "no session bus: " << unnamed;
        std::size_t lines = 0;
        // Counts the log lines by their prefix; starting again at at + 1 steps past the match just
        // found. The extraction and the support request give one line each, hence 2.
        for (std::size_t at = log.find("CorvalePreview: agent unreachable: "); at != std::string::npos;
             at = log.find("CorvalePreview: agent unreachable: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << log;
        QDBusConnection::disconnectFromBus(bus.name());
    }
}

TEST_F(ExtractionRequestTest, ClosedPreviewIsNotTouchedByALateAnswer)
{
    startAgent(FakeAgent::Answer::later);
    controller->extractClicked();
    // The second click does not wait for the first answer, so two calls are open when the
    // controller goes.
    controller->extractClicked();
    ASSERT_TRUE(test::waitUntil([&] { return agent.pending.size() == 2; })) << "one call per click";
    controller.reset();
    // The answer is no because that is the one that would put a message on the label if anything
    // still listened.
    for (const QDBusMessage& call : agent.pending)
        service.send(call.createReply(false));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Reaching this line is the check: a reply handler that used the destroyed controller would
    // have run in the rounds above.
    SUCCEED();
}

TEST_F(ExtractionRequestTest, SupportPageRequestShowsNothing)
{
    // For an extraction a no gives an orange message, so with this answer an unchanged label says
    // something about the support request.
    startAgent(FakeAgent::Answer::no);
    const QString summary = controller->view().statusLabel()->text();
    controller->supportClicked();
    ASSERT_TRUE(test::waitUntil([&] { return agent.calls.size() == 1; }));
    EXPECT_EQ(agent.calls.front().member(), AgentProtocol::openSupportPage);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(controller->view().statusLabel()->text(), summary);
}

// libarchive cannot read a listing that 7zz encrypted, but the application extracts it once it
// has the password: the preview calls it password-protected and still offers to decompress.
TEST_F(ExtractionRequestTest, AnEncryptedSevenZipListingIsPasswordProtectedAndCanBeDecompressed)
{
    if (!test::toolAvailable("7zz"))
        GTEST_SKIP() << "7zz is needed";
    test::writeFile(scratch / "secret.txt", "secret");
    // -mhe=on encrypts the headers as well as the data, so even the file names need the password.
    // The two -bs options silence 7zz.
    ASSERT_EQ(test::runCommand("cd '" + scratch.path().string() + "' && 7zz a -bso0 -bsp0 -mhe=on -pSECRET x.7z secret.txt"), 0);
    // isVisible is true only when the widget's parents are shown too, so the button check below
    // needs a shown controller.
    controller->show();
    open(scratch / "x.7z");
    ASSERT_EQ(controller->display(), PreviewViewController::Display::failed);
    EXPECT_EQ(controller->view().errorTitle()->text().replace(u'\n', u' '), "Password-protected archive");
    EXPECT_EQ(controller->view().messageLabel()->text().replace(u'\n', u' '), "Its contents can\u2019t be shown without the password.");
    CapsuleButton* decompress = controller->view().extractButton();
    EXPECT_TRUE(decompress->isVisible() && decompress->isEnabled());

    startAgent(FakeAgent::Answer::yes);
    // Clicks the real button instead of calling extractClicked, so its connection to the
    // controller is tested as well.
    decompress->click();
    ASSERT_TRUE(test::waitUntil([&] { return agent.calls.size() == 1; }));
    EXPECT_EQ(agent.calls.front().arguments().value(0).toString(), QString::fromStdString((scratch / "x.7z").string()));
    EXPECT_TRUE(itemsOf(agent.calls.front()).isEmpty());
}

// The application reads a file of its own, not a window of ours nor a copy that goes when
// the preview moves on: inside an archive opened in the archive, a request names a file
// written for it in the private folder, which stays until the agent has answered.
TEST_F(ExtractionRequestTest, InsideAnArchiveInTheArchiveTheRequestNamesAFileWrittenForItUntilTheAnswer)
{
    // Stays in force to the end of the test; the paths handed out are later expected under
    // runtime/corvale in the scratch folder.
    const test::RuntimeFolderOverride runtime(scratch / "runtime");

    ZipBuilder inner;
    inner.add("docs/readme.txt", "read me", 8);
    inner.add("top.txt", "top");
    const std::string innerBytes = inner.build();
    ZipBuilder outer;
    // Both members hold the same bytes, so the two rounds differ only in how the outer archive
    // keeps them.
    outer.add("Stored.zip", innerBytes);
    outer.add("Packed.zip", innerBytes, 8);
    makeController();
    controller->extractionRequester().setBus(client);
    open(writeZip("nest.zip", outer));
    startAgent(FakeAgent::Answer::later);
    for (const std::string member : {"Stored.zip", "Packed.zip"}) {
        SCOPED_TRACE(member);
        // The file's top: the badge leads to the top of the archive shown.
        if (controller->currentLevel()->depth > 0)
            controller->pathClicked(0);
        selectNamed({member});
        controller->openInside();
        ASSERT_TRUE(test::waitUntil([&] { return controller->display() == PreviewViewController::Display::browsing && controller->currentLevel()->depth == 1; }));
        // Can be empty, when the level was opened without writing a file; the last check of the
        // round allows for that.
        const std::filesystem::path ownCopy = controller->currentLevel()->archive.writtenFile();
        controller->navigateTo(shareNode(controller->root(), controller->root()->child("docs")));
        selectNamed({"readme.txt"});
        // Both lists are emptied for each round, so that the count of 2 and the indexes 0 and 1
        // below mean this round's calls.
        agent.calls.clear();
        agent.pending.clear();
        // One request for the selection and one for everything, made from the same place, to show
        // that they do not share a file.
        controller->extractSelectedClicked();
        controller->extractClicked();
        ASSERT_TRUE(test::waitUntil([&] { return agent.pending.size() == 2; }));
        std::vector<std::filesystem::path> handed;
        for (const QDBusMessage& call : agent.pending) {
            handed.push_back(call.arguments().value(0).toString().toStdString());
            EXPECT_TRUE(handed.back().string().starts_with((scratch / "runtime" / "corvale").string())) << handed.back();
            EXPECT_EQ(handed.back().filename(), member);
            EXPECT_NE(handed.back(), ownCopy) << "a file of its own, which the application may take away";
            EXPECT_EQ(test::readFile(handed.back()), innerBytes);
        }
        // Both files carry the member's name, so different paths mean different folders.
        EXPECT_NE(handed[0], handed[1]);
        // Each is written on its own, so they may arrive in either order.
        std::set<QStringList> items{itemsOf(agent.pending[0]), itemsOf(agent.pending[1])};
        // The item path is relative to the inner archive: docs/readme.txt, without Stored.zip or
        // Packed.zip in front. The empty list is the request for the whole archive.
        EXPECT_EQ(items, (std::set<QStringList>{QStringList{"docs/readme.txt"}, QStringList{}}));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(std::filesystem::exists(handed[0])) << "kept until the answer";
        for (const QDBusMessage& call : agent.pending)
            service.send(call.createReply(true));
        ASSERT_TRUE(test::waitUntil([&] { return !std::filesystem::exists(handed[0]) && !std::filesystem::exists(handed[1]); }))
            << "nobody took them over: they go after the answer";
        if (!ownCopy.empty()) {
            EXPECT_TRUE(std::filesystem::exists(ownCopy)) << "the preview's own copy stays for browsing";
        }
    }
}

TEST_F(ExtractionRequestTest, NoArchiveMeansNoRequest)
{
    startAgent(FakeAgent::Answer::yes);
    PreviewViewController fresh;
    // The bus is live and the agent is running, so a request sent by mistake would be recorded;
    // the controller has simply opened nothing.
    fresh.extractionRequester().setBus(client);
    fresh.extractClicked();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(agent.calls.isEmpty());
}

}  // namespace
}  // namespace corvale
