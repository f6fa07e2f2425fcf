#pragma once

#include "Corvale/UpdateStatus.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/ContinuousClock.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace corvale {

// Decides whether this build may still be used. It fetches the maker's status document at
// start and every six hours; once the document names a minimum build above ours, the verdict
// is final for the life of the process. Every failure is silent and changes nothing.
class UpdateGate : public QObject {
    Q_OBJECT
public:
    using Release = UpdateRelease;
    using Required = RequiredUpdate;
    using Status = StatusDocument;

    static constexpr std::chrono::milliseconds checkInterval = std::chrono::hours(6);
    static constexpr std::chrono::milliseconds requestTimeout = std::chrono::seconds(15);
    // The largest status document read; the real one is a few kilobytes.
    static constexpr qint64 documentLimit = 1 << 20;

    // The process's gate over the bundle's information, made on first use.
    static UpdateGate& shared();

    explicit UpdateGate(const BundleInfo& info, QObject* parent = nullptr);
    UpdateGate(const BundleInfo& info, ContinuousClock& clock, QObject* parent = nullptr);
    ~UpdateGate() override;

    // Called once, on the main thread, when the verdict becomes "required".
    void setOnRequired(std::function<void(const Required&)> onRequired);
    // The first check now, then one every six hours. Idempotent; does nothing without a
    // status address.
    void start();
    // Calls `then` once the first check has ended or `limit` has passed on the continuous
    // clock, whichever comes first: at once when there is no first check. The first check
    // goes on after the limit and may still reach a verdict. Nothing is called once `context`
    // is gone.
    void waitForFirstCheck(std::chrono::milliseconds limit, QObject* context, std::function<void()> then);

    const std::optional<Required>& required() const { return required_; }
    qint64 build() const { return build_; }
    std::optional<QUrl> statusAddress() const;

    // The feed's folder on the same server, with "status" in place of the feed's file name;
    // none unless the feed is an https address.
    static std::optional<QUrl> statusAddressFor(const QString& feedURL);
    // What a document says for a running build: none when nothing is required.
    static std::optional<Required> verdict(const Status& status, qint64 build);

signals:
    void firstCheckEnded();

private:
    std::optional<QNetworkRequest> statusRequest() const;
    void check(std::function<void()> done);
    void apply(QNetworkReply* reply);
    void scheduleNextCheck();

    QString feedURL_;
    qint64 build_;
    ContinuousClock& clock_;
    QNetworkAccessManager network_;
    std::optional<Required> required_;
    std::function<void(const Required&)> onRequired_;
    bool started_ = false;          // `task`
    bool firstCheckStarted_ = false;  // `firstCheck`
    bool firstCheckDone_ = false;
    std::unique_ptr<Alarm> nextCheck_;
};

}  // namespace corvale
