/*
 * Decides from the live service status and a stored marker whether this copy must register, then
 * does so. quickCheck only draws up a Plan and perform carries it out; registerAgent defers that
 * step, while registerAgain makes its own plan and runs it at once.
 */
#include "Corvale/AgentRegistration.h"

#include "Platform/Core/Logging.h"

#include <QTimer>

namespace corvale {

using Status = ServiceRegistration::Status;

AgentRegistration::AgentRegistration(ServiceRegistration& job, UserDefaults defaults, QString marker, ServiceRegistration* application)
    : job_(job), application_(application), defaults_(std::move(defaults)), marker_(std::move(marker))
{
}

QString AgentRegistration::marker(const QString& bundlePath, const BundleInfo& bundle)
{
    // Path "/opt/app" with build 12 gives "/opt/app#12", so a moved copy or a new build no longer
    // matches.
    return bundlePath + QLatin1Char('#') + bundle.bundleVersion();
}

AgentRegistration::Plan AgentRegistration::quickCheck() const
{
    const Status status = job_.status();
    if (status == Status::enabled && defaults_.contains(UserDefaults::agentRegisteredForKey)
        && defaults_.stringForKey(UserDefaults::agentRegisteredForKey) == marker_
        && (!application_ || application_->status() == Status::enabled))
        return {};
    // An enabled agent is unregistered first even when only the application's service is missing.
    return {true, status == Status::enabled || status == Status::requiresApproval};
}

void AgentRegistration::perform(const Plan& plan)
{
    if (!plan.needed)
        return;
    QString ignored;
    if (plan.unregisterFirst)
        job_.unregisterService(ignored);
    QString error;
    // The application first: an agent that is ready hands over through it.
    if (application_ && !application_->registerService(error))
        logPlain(QStringLiteral("Corvale: application registration failed: ") + error);
    if (!job_.registerService(error)) {
        logPlain(QStringLiteral("Corvale: agent registration failed: ") + error);
        return;
    }
    // Stored only once the agent is registered; a failed application registration does not prevent
    // it, as quickCheck tests that status separately.
    defaults_.setValue(UserDefaults::agentRegisteredForKey, marker_);
    defaults_.sync();
}

void AgentRegistration::registerAgent(QObject* context)
{
    const Plan plan = quickCheck();
    // The timer drops the call if context dies first, so context must not outlive this object.
    if (plan.needed)
        QTimer::singleShot(0, context, [this, plan] { perform(plan); });
}

}  // namespace corvale

namespace corvale {

void AgentRegistration::registerAgain()
{
    const Status status = job_.status();
    perform({true, status == Status::enabled || status == Status::requiresApproval});
}

}  // namespace corvale
