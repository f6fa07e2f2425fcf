#pragma once

#include "Platform/Core/ApplicationProtocol.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace corvale {

// One application per user session. The first process owns the bus name and serves
// org.freedesktop.Application; a later one hands its URLs to it (Open) and ends. Without a
// session bus every process runs on its own.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const QString busName = ApplicationProtocol::serviceName;
    static inline const QString objectPath = ApplicationProtocol::objectPath;
    static inline const QString interfaceName = ApplicationProtocol::interfaceName;

    enum class Role {
        primary,    // owns the name: runs, and receives what later processes forward
        forwarded,  // another process took the URLs: end with status 0
        alone       // no bus: run on its own
    };

    explicit SingleInstance(std::optional<QDBusConnection> bus, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Owns the name, or forwards `urls` to its owner (Activate when there are none). A
    // forward that finds the owner gone tries to own the name again.
    Role claim(const QStringList& urls);
    // Gives the name up, so that the next process becomes the first.
    void release();

signals:
    void openRequested(const QStringList& urls);
    void activateRequested();

private:
    bool own();
    bool forward(const QStringList& urls);

    std::optional<QDBusConnection> bus_;
    bool owned_ = false;
    bool exported_ = false;
};

// org.freedesktop.Application for SingleInstance.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance* instance);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    SingleInstance* instance_;
};

}  // namespace corvale
