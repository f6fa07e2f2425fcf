#pragma once

#include "tests/support/ScratchFolder.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace corvale::test {

// A session bus of the test's own, its socket in a scratch folder. Given services folders,
// it starts services from those alone, the first folder's file winning for a name as the
// user's folder wins over the system's, with the environment they are to get. The daemon
// ends with the test program, also when a test aborts and runs no destructors.
class PrivateBus {
public:
    PrivateBus();
    PrivateBus(const QString& servicesFolder, const QProcessEnvironment& environment);
    PrivateBus(const QStringList& servicesFolders, const QProcessEnvironment& environment);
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
