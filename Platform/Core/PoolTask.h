#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace corvale {

// Runs `work` on `pool` and hands its result to `apply` on the thread of `context` once it is
// done, never after `context` is destroyed. Only what `work` captured goes to the pool, only
// its result comes back.
template <typename Work, typename Apply>
void runOnPool(QThreadPool* pool, QObject* context, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, apply = std::move(apply)] {
        // The result is taken first: `apply` may end whatever owns the watcher.
        Result result = watcher->result();
        watcher->deleteLater();
        apply(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(pool, std::move(work)));
}

// The same on the global thread pool.
template <typename Work, typename Apply>
void runOnPool(QObject* context, Work work, Apply apply)
{
    runOnPool(QThreadPool::globalInstance(), context, std::move(work), std::move(apply));
}

}  // namespace corvale
