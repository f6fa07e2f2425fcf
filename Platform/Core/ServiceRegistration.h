#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvale {

// A per-user D-Bus service started on demand, registered by writing its service file into
// the user's services folder (where the session bus looks for activatable names) with Exec=
// the absolute path of one program and its arguments. The bundle's job description is the
// template.
class ServiceRegistration {
public:
    enum class Status {
        notRegistered = 0,     // no service file installed
        enabled = 1,           // installed and the bus lists the name as activatable
        requiresApproval = 2,  // installed, but the bus does not list it
        notFound = 3           // the bundle's job description is missing
    };

    // `bus` empty: no session bus, and an installed file counts as enabled.
    ServiceRegistration(QString serviceName, QString jobDescription, QString executable, QString servicesFolder,
                        std::optional<QDBusConnection> bus, QStringList arguments = {});
    virtual ~ServiceRegistration() = default;

    // The agent of the running bundle, in $XDG_DATA_HOME/dbus-1/services, on the session bus.
    static ServiceRegistration agent();
    // The application of the running bundle, D-Bus activatable under its desktop entry's name,
    // so that the agent can hand it extractions through the bus however large they are.
    static ServiceRegistration application();
    static QString userServicesFolder();

    virtual Status status() const;
    // Whether there is a session bus to start the service on: without one the status says
    // only what the files say, and nothing can reach the service.
    virtual bool hasSessionBus() const { return bus_.has_value(); }
    // Writes the service file atomically and asks the bus to read its folders again; false
    // with the reason when the file could not be written.
    virtual bool registerService(QString& error);
    // Removes the service file and asks the bus to read its folders again.
    virtual bool unregisterService(QString& error);

    QString serviceFilePath() const;
    // The job description with Exec= naming the executable and its arguments, quoted for the bus.
    std::optional<QByteArray> serviceFileContents(QString& error) const;

private:
    void reloadBus() const;

    QString serviceName_;
    QString jobDescription_;
    QString executable_;
    QString servicesFolder_;
    std::optional<QDBusConnection> bus_;
    QStringList arguments_;
};

}  // namespace corvale
