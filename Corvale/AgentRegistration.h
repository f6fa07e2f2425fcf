#pragma once

#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/ServiceRegistration.h"
#include "Platform/Core/UserDefaults.h"

#include <QObject>
#include <QString>

namespace corvale {

// Keeps the agent registered for the copy and build of the application that runs: at each
// launch a quick look at the job's status and the stored marker, and when they do not show
// this copy as registered, a registration (after an unregistration when the job was
// registered before), with the application's own service beside it. Failures only reach the
// log.
class AgentRegistration {
public:
    struct Plan {
        bool needed = false;
        bool unregisterFirst = false;
    };

    // `application`, when given, is registered beside the agent, as the agent's hand-offs
    // reach the application through it; the two count as registered only together.
    AgentRegistration(ServiceRegistration& job, UserDefaults defaults, QString marker, ServiceRegistration* application = nullptr);

    // "BUNDLE PATH#BUILD"; the build is empty when the bundle has none.
    static QString marker(const QString& bundlePath, const BundleInfo& bundle);

    Plan quickCheck() const;
    void perform(const Plan& plan);
    // The quick check now and, when it asks for it, the registration on the next turn of
    // the event loop, so that the launch does not wait for the bus.
    void registerAgent(QObject* context);
    // Registers again now, whatever the quick check says (the information window's button).
    void registerAgain();

private:
    ServiceRegistration& job_;
    ServiceRegistration* application_;
    UserDefaults defaults_;
    QString marker_;
};

}  // namespace corvale
