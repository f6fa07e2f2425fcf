#pragma once

#include "tests/support/ScratchFolder.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace corvale::test {

// A session bus of the test's own, its socket in a scratch folder. Given a services folder,
// it starts services from there alone, with the environment they are to get. The daemon ends
// with the test program, also when a test aborts and runs no destructors.
class PrivateBus {
public:
    PrivateBus();
    PrivateBus(const QString& servicesFolder, const QProcessEnvironment& environment);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return address_; }
    bool started() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    ScratchFolder scratch_;
    QProcess daemon_;
    QString address_;
};

}  // namespace corvale::test
