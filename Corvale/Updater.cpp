/*
 * Drives an optional update controller and does nothing when there is none. start() gives the
 * controller its schedule and hooks application activation and the end of system sleep. Both lead
 * to dueCheck(), which asks for a background check only when the controller is free and the last
 * check is old enough; checkForUpdates() skips those tests.
 */
#include "Corvale/Updater.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace corvale {

namespace {

// Where a software-update framework would make its standard controller. There is none on
// this system, so a configured bundle gets none either.
std::unique_ptr<UpdateController> frameworkController(const BundleInfo&) { return nullptr; }

}  // namespace

Updater& Updater::shared()
{
    // Never deleted, so its destructor does not run during static destruction at exit.
    static Updater* updater = new Updater(BundleInfo::current());
    return *updater;
}

bool Updater::configuredForUpdates(const BundleInfo& info)
{
    return info.feedURL().startsWith(QLatin1String("https://")) && !info.signingKey().isEmpty();
}

Updater::Updater(const BundleInfo& info, QObject* parent)
    : Updater(configuredForUpdates(info) ? frameworkController(info) : nullptr, {}, parent)
{
}

Updater::Updater(std::unique_ptr<UpdateController> controller, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), controller_(std::move(controller)),
      now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
{
}

Updater::~Updater() = default;

void Updater::start()
{
    if (!controller_ || started_)
        return;
    // Set before the controller is called, so a nested start() returns at the guard and the
    // signals are connected once.
    started_ = true;
    controller_->startUpdater();
    controller_->setAutomaticCheckInterval(checkInterval);
    observeWakeAndActivation();
}

void Updater::observeWakeAndActivation()
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                dueCheck();
        });
    }
    // Waking from sleep: logind announces the end of a sleep as PrepareForSleep(false).
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                         this, SLOT(sleepChanged(bool)));
}

void Updater::sleepChanged(bool sleeping)
{
    if (!sleeping)
        dueCheck();
}

void Updater::checkForUpdates()
{
    if (!controller_)
        return;
    start();
    controller_->checkForUpdates();
}

void Updater::dueCheck()
{
    if (!controller_ || !started_)
        return;
    if (!controller_->automaticallyChecksForUpdates() || !controller_->canCheckForUpdates()
        || controller_->sessionInProgress())
        return;
    // No recorded check counts as 1970, so one is due at once. The comparison is strict: 3600
    // seconds after the last check nothing happens, 3601 starts one, and a last date in the future
    // gives a negative span and waits.
    const QDateTime last = controller_->lastUpdateCheckDate().value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    if (last.secsTo(now_()) > checkInterval.count())
        controller_->checkForUpdatesInBackground();
}

}  // namespace corvale
