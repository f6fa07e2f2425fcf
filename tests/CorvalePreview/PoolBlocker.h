#pragma once

#include <QLoggingCategory>
#include <QSemaphore>
#include <QThreadPool>

#include "CorvalePreview/ArchiveLoader.h"
#include "tests/CorvalePreview/PreviewFixture.h"

namespace corvale::test {

// Keeps every thread of the archive reads' pool busy until released, so that a test decides
// when the reads it started actually run: after a second request, or after the preview closed.
class PoolBlocker {
public:
    PoolBlocker()
    {
        QThreadPool* pool = ArchiveLoader::readerPool();
        count_ = pool->maxThreadCount();
        for (int i = 0; i < count_; ++i)
            pool->start([this] {
                started_.release();
                gate_.acquire();
            });
        started_.acquire(count_);
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        if (released_)
            return;
        released_ = true;
        gate_.release(count_);
    }

private:
    int count_ = 0;
    bool released_ = false;
    QSemaphore started_;
    QSemaphore gate_;
};

// Waits until every archive read started so far, and every other pool task, has ended.
inline void waitForReads()
{
    ArchiveLoader::readerPool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

// Collects the messages of the preview's logging category while it lives.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("com.ostrevan.corvale.preview.info=true"));
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().push_back(message); }
    QtMessageHandler previous_ = nullptr;
};

}  // namespace corvale::test
