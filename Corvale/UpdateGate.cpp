#include "Corvale/UpdateGate.h"

#include <QLocale>
#include <QNetworkReply>
#include <QUrlQuery>

namespace corvale {

namespace {

QString languageCode()
{
    return QLocale().language() == QLocale::Italian ? QStringLiteral("it") : QStringLiteral("en");
}

}  // namespace

UpdateGate& UpdateGate::shared()
{
    // Never destroyed: the verdict belongs to the process, and nothing outlives it that
    // could own the gate.
    static UpdateGate* gate = new UpdateGate(BundleInfo::current());
    return *gate;
}

UpdateGate::UpdateGate(const BundleInfo& info, QObject* parent) : UpdateGate(info, ContinuousClock::system(), parent) {}

UpdateGate::UpdateGate(const BundleInfo& info, ContinuousClock& clock, QObject* parent)
    : QObject(parent), feedURL_(info.feedURL()), build_(info.buildNumber()), clock_(clock)
{
    // Our requests take nothing from earlier ones and leave nothing behind.
    network_.setCache(nullptr);
    network_.setCookieJar(nullptr);
}

UpdateGate::~UpdateGate() = default;

void UpdateGate::setOnRequired(std::function<void(const Required&)> onRequired)
{
    onRequired_ = std::move(onRequired);
}

std::optional<QUrl> UpdateGate::statusAddressFor(const QString& feedURL)
{
    if (!feedURL.startsWith(QLatin1String("https://")))
        return std::nullopt;
    QUrl url(feedURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // The feed's folder: its path without the last component (a trailing "/" names none).
    QString path = url.path(QUrl::FullyEncoded);
    // The path /app/feed.xml becomes /app/status, and so does /app/feed/ once its slash is gone.
    // An empty path, or one of slashes alone, ends up empty after the cut and is set to "/",
    // giving /status.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    url.setPath(path + QLatin1String("status"), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> UpdateGate::statusAddress() const { return statusAddressFor(feedURL_); }

std::optional<UpdateGate::Required> UpdateGate::verdict(const Status& status, qint64 build) { return status.verdict(build); }

std::optional<QNetworkRequest> UpdateGate::statusRequest() const
{
    std::optional<QUrl> url = statusAddress();
    // A build number below 1 says nothing about the program's age, so nothing is asked.
    if (!url || build_ < 1)
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("build"), QString::number(build_));
    query.addQueryItem(QStringLiteral("lang"), languageCode());
    url->setQuery(query);
    if (!url->isValid())
        return std::nullopt;

    QNetworkRequest request(*url);
    // Qt applies this limit to a transfer that stands still, not to its total duration.
    request.setTransferTimeout(int(requestTimeout.count()));
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Corvale/%1").arg(build_));
    return request;
}

void UpdateGate::start()
{
    // Later calls do nothing. Without a status address the first check never counts as started,
    // and waitForFirstCheck() then answers at once.
    if (started_ || !statusAddress())
        return;
    started_ = true;
    firstCheckStarted_ = true;
    check([this] {
        // Set before the signal, so that a waiter added by one of its receivers is answered at
        // once and does not wait for a signal already sent.
        firstCheckDone_ = true;
        emit firstCheckEnded();
        scheduleNextCheck();
    });
}

void UpdateGate::scheduleNextCheck()
{
    // The alarm that rang may still be delivering its signal.
    if (nextCheck_)
        nextCheck_.release()->deleteLater();
    // Set only when a check has ended, so the interval runs from that end and a slow check delays
    // the next one.
    nextCheck_ = clock_.alarm(checkInterval);
    connect(nextCheck_.get(), &Alarm::rang, this, [this] { check([this] { scheduleNextCheck(); }); });
}

void UpdateGate::check(std::function<void()> done)
{
    const std::optional<QNetworkRequest> request = statusRequest();
    if (!request) {
        done();
        return;
    }
    QNetworkReply* reply = network_.get(*request);
    // The transfer time-out only bounds the silence between bytes: a server that sends one
    // now and then would hold the check, and every run waiting on it, for ever. This bounds
    // the whole request, on the clock that keeps counting in suspend.
    Alarm* deadline = clock_.alarm(requestTimeout).release();
    deadline->setParent(reply);
    connect(deadline, &Alarm::rang, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > documentLimit || total > documentLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        apply(reply);
        done();
    });
}

void UpdateGate::apply(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return;
    // A success without a document, such as 204, passes the error test above but stops here.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    const std::optional<Status> status = Status::decode(reply->read(documentLimit));
    // Once a verdict stands, later answers neither change nor withdraw it, and the callback is not
    // run again.
    if (!status || required_)
        return;
    required_ = verdict(*status, build_);
    if (required_ && onRequired_)
        onRequired_(*required_);
}

void UpdateGate::waitForFirstCheck(std::chrono::milliseconds limit, QObject* context, std::function<void()> then)
{
    if (!firstCheckStarted_ || firstCheckDone_) {
        then();
        return;
    }
    // One waiter per call, owned by the caller's context so that it goes with it. Whichever
    // comes first, the check's end or the alarm, answers, and the waiter goes with the other.
    auto* waiter = new QObject(context);
    // Taken from its smart pointer and parented to the waiter, the alarm is deleted together with
    // it.
    Alarm* alarm = clock_.alarm(limit).release();
    alarm->setParent(waiter);
    // Each connection holds its own copy of the lambda, so the flag has to be shared between them.
    // It is needed because the waiter lives on until the event loop deletes it, and the other
    // signal could still arrive.
    const auto answered = std::make_shared<bool>(false);
    const auto answer = [waiter, answered, then = std::move(then)] {
        if (*answered)
            return;
        *answered = true;
        waiter->deleteLater();
        then();
    };
    connect(this, &UpdateGate::firstCheckEnded, waiter, answer);
    connect(alarm, &Alarm::rang, waiter, answer);
}

}  // namespace corvale
