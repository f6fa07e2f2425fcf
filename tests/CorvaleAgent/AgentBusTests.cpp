// The agent on a private session bus, as the preview calls it, handing extractions to an
// application that serves org.freedesktop.Application on the same bus.
#include "CorvaleAgent/AgentService.h"
#include "Platform/Core/AgentProtocol.h"
#include "Platform/Core/ApplicationProtocol.h"
#include "Platform/Core/HandOffURL.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace corvale {
namespace {

// Agent, application and client share this thread, so their messages move only while its event
// loop runs; a plain sleep here would stall them all. The condition is tested before the clock, so
// one that already holds returns true without processing an event.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The application's side: every Open is kept, and answered at once or when the test says.
class FakeApplication : public QDBusVirtualObject {
public:
    // Read for each Open as it arrives, so a test has to set it before making its request.
    bool holdAnswers = false;
    QList<QDBusMessage> opens;
    QList<QDBusMessage> held;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false tells QtDBus the message was not handled, and the caller then gets an
        // error instead of waiting for its timeout.
        if (message.interface() != ApplicationProtocol::interfaceName || message.member() != ApplicationProtocol::open)
            return false;
        opens.push_back(message);
        if (holdAnswers) {
            // Without the delayed-reply mark QtDBus would treat the call as finished when this
            // handler returns. The stored message is what the later reply is created from.
            message.setDelayedReply(true);
            held.push_back(message);
        } else {
            connection.send(message.createReply());
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Hands out tickets but drops the tasks, so nothing the agent schedules can run during a bus test,
// however long the bus takes.
class NoTasks : public DeferredTasks {
public:
    Ticket schedule(std::chrono::milliseconds, std::function<void()>) override { return ++next_; }
    void cancel(Ticket) override {}
    std::size_t pendingCount() const override { return 0; }

private:
    Ticket next_ = 0;
};

// Puts three separate connections on one bus inside one process: the client calls the agent, and
// the agent's opener calls the application. Each test gets its own bus, service and fake
// application.
class AgentBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
        // Qt keeps connections by name for the whole process, so each test needs new names:
        // agent1, application1 and client1 in the first, agent2 and so on in the second.
        const QString suffix = QString::number(++counter);
        agentSide = bus.connect(QStringLiteral("agent") + suffix);
        applicationSide = bus.connect(QStringLiteral("application") + suffix);
        client = bus.connect(QStringLiteral("client") + suffix);
        service = std::make_unique<AgentService>(HostApplication{"/opt/Corvale.app", "/opt/Corvale.app/bin/corvale"}, QString(), tasks,
                                                 AgentService::openThroughBus(agentSide), AgentService::Launcher(), [] {});
        // The object is registered before the name is claimed, so whoever can see the name can
        // also reach the object.
        ASSERT_TRUE(agentSide.registerObject(AgentProtocol::objectPath, service.get(), QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(agentSide.registerService(AgentProtocol::serviceName));
    }
    void TearDown() override
    {
        // The service goes before the connections because its opener was built on agentSide.
        service.reset();
        for (const QString& name : {agentSide.name(), applicationSide.name(), client.name()})
            QDBusConnection::disconnectFromBus(name);
    }
    // Kept out of SetUp so that a test can leave the application's name without an owner.
    void startApplication()
    {
        ASSERT_TRUE(applicationSide.registerVirtualObject(ApplicationProtocol::objectPath, &application));
        ASSERT_TRUE(applicationSide.registerService(ApplicationProtocol::serviceName));
    }
    // The preview's call; the answer, or none when the call itself failed.
    std::optional<bool> request(const QString& archive, const QStringList& items, bool* answeredEarly = nullptr)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(AgentProtocol::serviceName, AgentProtocol::objectPath,
                                                           AgentProtocol::interfaceName, AgentProtocol::requestExtraction);
        call << archive << items;
        // The call must be asynchronous: the agent answers from this same thread, and a blocking
        // call would keep it from running.
        QDBusPendingCall pending = client.asyncCall(call, 60000);
        if (answeredEarly) {
            // Needs holdAnswers to be set, otherwise nothing is held and this waits out its full
            // 20 seconds. Once an Open is held, a finished call means the agent answered before
            // the application did.
            waitUntil([&] { return !application.held.isEmpty(); });
            *answeredEarly = pending.isFinished();
            for (const QDBusMessage& open : application.held)
                applicationSide.send(open.createReply());
        }
        waitUntil([&] { return pending.isFinished(); }, 60000);
        // A reply of another type than bool also counts as an error here, so it ends as no answer
        // and not as false.
        const QDBusPendingReply<bool> reply = pending;
        if (reply.isError())
            return std::nullopt;
        return reply.value();
    }

    static inline int counter = 0;
    test::PrivateBus bus;
    NoTasks tasks;
    FakeApplication application;
    QDBusConnection agentSide{QString()};
    QDBusConnection applicationSide{QString()};
    QDBusConnection client{QString()};
    std::unique_ptr<AgentService> service;
};

TEST_F(AgentBusTest, FiveThousandItemsReachTheApplicationWholeInOneOpen)
{
    startApplication();
    // About 300 KB of URL: more than twice what one program argument may hold.
    QStringList items;
    for (int i = 0; i < 5000; ++i)
        items.push_back(QStringLiteral("Holiday photos 2024/%1 a picture with a longer name.jpeg").arg(i, 6, 10, QLatin1Char('0')));
    // Pins the item length that the size check below rests on: 5000 items of 60 characters make
    // 300,000 before separators and escapes are added.
    ASSERT_EQ(items.front().size(), 60);
    // The spaces, & and # would split or cut short a URL if left bare, so the round trip also
    // checks their escaping.
    const QString archive = QStringLiteral("/home/ann/Q3 & Q4 #1.zip");
    EXPECT_EQ(request(archive, items), true);
    ASSERT_EQ(application.opens.size(), 1);
    const QDBusMessage open = application.opens.front();
    // An array of strings for the URIs, then a dictionary of string to variant for the platform
    // data.
    EXPECT_EQ(open.signature(), "asa{sv}");
    const QStringList uris = open.arguments().value(0).toStringList();
    ASSERT_EQ(uris.size(), 1);
    EXPECT_GT(uris.front().size(), 300000);
    const std::optional<HandOff> handOff = HandOffURL::parse(uris.front());
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->archivePath, archive);
    EXPECT_EQ(handOff->items, items);
}

TEST_F(AgentBusTest, TheAnswerComesOnceTheApplicationHasTakenTheURL)
{
    startApplication();
    application.holdAnswers = true;
    // Starts as true so that the check below passes only if request really stored false.
    bool answeredEarly = true;
    EXPECT_EQ(request("/tmp/a.zip", {"docs"}, &answeredEarly), true);
    EXPECT_FALSE(answeredEarly) << "the preview must not hear yes before the application has the hand-off";
}

TEST_F(AgentBusTest, NoApplicationOnTheBusIsAnsweredFalse)
{
    // The application is not started here. The answer must be a real false from the agent, since a
    // failed call would give no value and not equal false.
    testing::internal::CaptureStderr();
    EXPECT_EQ(request("/tmp/a.zip", {}), false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot open host app: "), std::string::npos) << log;
}

TEST_F(AgentBusTest, RefusedPathsOpenNothing)
{
    startApplication();
    EXPECT_EQ(request("relative/t.zip", {}), false);
    EXPECT_EQ(request("./t.zip", {"a"}), false);
    // An empty path is answered true although nothing is opened, unlike the relative paths above.
    EXPECT_EQ(request("", {"x"}), true);
    // An Open sent by mistake could still be on its way, so these rounds give it a chance to
    // arrive before the list is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(application.opens.isEmpty());
}

}  // namespace
}  // namespace corvale

int main(int argc, char** argv)
{
    // Signals and bus messages need a QCoreApplication with its event loop, so the tests bring
    // their own main.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
