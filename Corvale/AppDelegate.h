#pragma once

#include "Corvale/UpdateGate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QMenuBar;

namespace corvale {

// The application's spine: the launch sequence, the start window, the intake of hand-off
// URLs and the bookkeeping of extraction runs, with the rule for quitting when the last run
// ends. Lives on the main thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(UpdateGate& gate, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Menu, agent registration, update gate; the start window follows on the next turn of the
    // event loop, after any hand-off that came with the launch.
    void applicationDidFinishLaunching();
    // Every URL in order; those that are no hand-off are ignored.
    void openURLs(const QStringList& urls);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return activeExtractions_ == 0; }

    // The menu bar every window of ours carries (the application menu and "Window").
    QMenuBar* createMenuBar(QWidget* parent) const;

    bool handledURL() const { return handledURL_; }
    qint64 activeExtractions() const { return activeExtractions_; }
    QWidget* window() const { return window_; }

signals:
    // The application was asked to end (the last run ended with no window of ours showing,
    // or Quit was chosen).
    void terminateRequested();

private:
    void showStartWindow();
    void showRequiredUpdate(const UpdateGate::Required& required);
    void handleHandOffURL(const QString& url);
    void runExtraction(const QString& archive, const QStringList& items);
    void startRun(const QString& archive, const QStringList& items);
    void finishExtraction();
    void terminate();
    void activate();

    UpdateGate& gate_;
    QPointer<QWidget> window_;
    bool handledURL_ = false;
    qint64 activeExtractions_ = 0;
};

}  // namespace corvale
