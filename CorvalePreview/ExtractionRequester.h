#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvale {

// The preview's client of the agent. Every request is one asynchronous call whose reply or
// error arrives on the main thread; nothing waits for the agent, and nothing but the weakly
// held receiver is touched when the answer comes.
class ExtractionRequester {
public:
    // Why an extraction did not reach the application.
    enum class Failure {
        agentUnreachable,  // the agent is not registered, not allowed to run, or its call broke
        handOffRefused     // the agent answered NO: it could not start or reach the application
    };

    explicit ExtractionRequester(QDBusConnection bus = QDBusConnection::sessionBus());

    // Asks the agent to hand the extraction to the application. `unavailable` runs on the
    // receiver's thread when the agent cannot be reached or answers NO, unless the receiver
    // is gone by then. `keepUntilAnswered` is held until the answer comes: a file written
    // for the hand-off, which the application takes over before the agent answers.
    void requestExtraction(const QString& archivePath, const QStringList& items, QObject* receiver,
                           std::function<void(Failure)> unavailable, std::shared_ptr<const void> keepUntilAnswered = {}) const;
    // Asks the agent to open the support page; failures are only logged.
    void openSupportPage() const;

    void setBus(QDBusConnection bus) { bus_ = std::move(bus); }
    bool hasBus() const { return bus_.isConnected(); }

private:
    QDBusConnection bus_;
};

}  // namespace corvale
