// One application per session, on a private bus: the first process owns the name, a later one
// hands its URLs over and ends, and one that meets an owner just gone becomes the first.
#include "Corvale/SingleInstance.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace corvale {
namespace {

using test::PrivateBus;

// Another process's claim: its call waits for the answer, which the first process gives from
// this thread's event loop, so the claim is made from a thread of its own.
SingleInstance::Role claimElsewhere(const QDBusConnection& bus, const QStringList& urls, std::unique_ptr<SingleInstance>& keep)
{
    SingleInstance::Role role = SingleInstance::Role::alone;
    std::atomic<bool> done = false;
    std::thread other([&] {
        keep = std::make_unique<SingleInstance>(bus);
        role = keep->claim(urls);
        keep->moveToThread(QCoreApplication::instance()->thread());
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    other.join();
    return role;
}

TEST(SingleInstance, TheFirstOwnsTheNameAndLaterOnesHandTheirURLsOver)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    QDBusConnection firstBus = bus.connect("first");
    QDBusConnection secondBus = bus.connect("second");
    {
        SingleInstance first(firstBus);
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        QSignalSpy activated(&first, &SingleInstance::activateRequested);
        ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);

        const QStringList urls{"corvale://extract?archive=/a.zip", "corvale://extract?archive=/b.zip&item=x"};
        std::unique_ptr<SingleInstance> second, third, fourth;
        EXPECT_EQ(claimElsewhere(secondBus, urls, second), SingleInstance::Role::forwarded);
        ASSERT_TRUE(opened.count() == 1 || opened.wait(5000));
        EXPECT_EQ(opened.front().front().toStringList(), urls) << "in their order, in one call";

        EXPECT_EQ(claimElsewhere(secondBus, {}, third), SingleInstance::Role::forwarded);
        ASSERT_TRUE(activated.count() == 1 || activated.wait(5000)) << "a plain launch asks the first to come forward";

        first.release();
        EXPECT_EQ(claimElsewhere(secondBus, {"corvale://extract?archive=/c.zip"}, fourth), SingleInstance::Role::primary)
            << "the name once given up, the next process is the first";
        EXPECT_EQ(opened.count(), 1);
    }
    EXPECT_EQ(SingleInstance(std::nullopt).claim({"x"}), SingleInstance::Role::alone);
    QDBusConnection::disconnectFromBus("first");
    QDBusConnection::disconnectFromBus("second");
}

}  // namespace
}  // namespace corvale
