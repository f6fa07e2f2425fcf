#include "Platform/Core/ContinuousClock.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvale;
using namespace std::chrono_literals;

namespace {

int argc = 1;
char name[] = "ContinuousClockTests";
char* argv[] = {name, nullptr};

}  // namespace

TEST(ContinuousClockTest, AlarmsRingOnceInOrderAndNotOnceDropped)
{
    QCoreApplication application(argc, argv);
    QStringList rung;
    auto late = ContinuousClock::system().alarm(60ms);
    auto early = ContinuousClock::system().alarm(10ms);
    auto dropped = ContinuousClock::system().alarm(20ms);
    QObject::connect(late.get(), &Alarm::rang, [&] { rung.append(QStringLiteral("late")); });
    QObject::connect(early.get(), &Alarm::rang, [&] { rung.append(QStringLiteral("early")); });
    QObject::connect(dropped.get(), &Alarm::rang, [&] { rung.append(QStringLiteral("dropped")); });
    dropped.reset();

    QTimer::singleShot(300ms, &application, &QCoreApplication::quit);
    application.exec();
    EXPECT_EQ(rung, (QStringList {QStringLiteral("early"), QStringLiteral("late")}));
}
