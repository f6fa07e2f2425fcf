#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace corvale {

// Runs `work` on the global thread pool and hands its result to `apply` on the thread of
// `context` once it is done, never after `context` is destroyed. Only what `work` captured
// goes to the pool, only its result comes back.
template <typename Work, typename Apply>
void runOnPool(QObject* context, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, apply = std::move(apply)] {
        // The result is taken first: `apply` may end whatever owns the watcher.
        Result result = watcher->result();
        watcher->deleteLater();
        apply(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace corvale
