#include "Corvale/UpdateGate.h"

namespace corvale {

UpdateGate::UpdateGate(BundleInfo bundle, QObject* parent) : QObject(parent), bundle_(std::move(bundle))
{
    bool ok = false;
    const qint64 build = bundle_.bundleVersion().toLongLong(&ok);
    build_ = ok ? build : 0;
}

UpdateGate& UpdateGate::shared()
{
    static UpdateGate* gate = new UpdateGate(BundleInfo::current());
    return *gate;
}

void UpdateGate::start()
{
    if (started_)
        return;
    started_ = true;
    // Without a status address there is nothing to fetch, and no first check to wait for.
}

void UpdateGate::waitForFirstCheck(std::chrono::milliseconds, QObject* context, std::function<void()> then)
{
    if (context)
        then();
}

}  // namespace corvale
