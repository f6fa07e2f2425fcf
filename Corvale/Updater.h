#pragma once

#include "Platform/Core/BundleInfo.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvale {

// What the wrapper asks of a software-update framework's standard controller.
class UpdateController {
public:
    virtual ~UpdateController() = default;

    virtual void startUpdater() = 0;
    virtual void setAutomaticCheckInterval(std::chrono::seconds interval) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual void checkForUpdates() = 0;  // user-initiated
};

// A thin wrapper around a software-update framework: whether it is used at all, when it
// starts, and when it is asked to look beyond its own schedule. Linux has no such framework
// (the distribution updates the package), so the application's wrapper has no controller
// and does nothing: no "Check for Updates…" item, and "Update" opens the download page.
class Updater : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds checkInterval = std::chrono::hours(1);

    // The process's updater, made on first use.
    static Updater& shared();

    // As the bundle configures it: a controller only for an https feed with a signing key,
    // and only where a framework exists to make one (none here).
    explicit Updater(const BundleInfo& info, QObject* parent = nullptr);
    // Over a given controller (none: the wrapper does nothing); `now` tells the due check
    // the time.
    explicit Updater(std::unique_ptr<UpdateController> controller, std::function<QDateTime()> now = {},
                     QObject* parent = nullptr);
    ~Updater() override;

    static bool configuredForUpdates(const BundleInfo& info);

    UpdateController* controller() const { return controller_.get(); }
    bool started() const { return started_; }

    // Starts the framework's updater and watches for wake-ups and activations. Idempotent.
    void start();
    // The "Check for Updates…" command.
    void checkForUpdates();
    // On waking and on activation: a background check when the last one is over an hour
    // old and the framework may check now.
    void dueCheck();

private slots:
    void sleepChanged(bool sleeping);

private:
    void observeWakeAndActivation();

    std::unique_ptr<UpdateController> controller_;
    std::function<QDateTime()> now_;
    bool started_ = false;
};

}  // namespace corvale
