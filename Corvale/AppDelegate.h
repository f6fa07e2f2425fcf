#pragma once

#include "Corvale/AgentRegistration.h"
#include "Corvale/HandedCopies.h"
#include "Corvale/InfoWindowController.h"
#include "Corvale/UpdateGate.h"
#include "Extraction/ExtractionRun.h"
#include "Extraction/ExtractorSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class QMenuBar;

namespace corvale {

class ExtractionRunner;
class RequiredUpdateWindowController;

// The application's spine: the launch sequence, the start window, the intake of hand-off
// URLs and the bookkeeping of extraction runs, with the rule for quitting when the last run
// ends. Lives on the main thread; runs work on threads of their own and never block it.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // How many runs work at once. A large hand-off (30 URLs in one call) would otherwise start
    // every run, each with its threads and its panel, at the same moment; the others wait
    // their turn, in order, with nothing shown yet.
    static constexpr std::size_t workingRunLimit = 3;
    // How long a process the bus started waits for the call it was started for.
    static constexpr std::chrono::seconds busRequestWait{25};

    enum class Launch {
        byUser,  // from a terminal or a launcher: the start window unless a hand-off came along
        byBus    // started by the bus for an Open or Activate call that has yet to arrive
    };

    AppDelegate(UpdateGate& gate, ServiceRegistration& agentJob, AgentRegistration registration, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Agent registration and update gate; the start window follows on the next turn of the
    // event loop, after any hand-off that came with the launch. Started by the bus, the
    // call it was started for decides instead, and without one the process ends.
    void applicationDidFinishLaunching(Launch launch = Launch::byUser);
    // Every URL in order; those that are no hand-off are ignored.
    void openURLs(const QStringList& urls);
    // Another launch while this one runs: our window to the front, or the start window.
    void reopen();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return activeExtractions_ == 0; }
    // Whether the application should end now: Quit was chosen, or no run is left and no
    // window of ours is showing.
    bool shouldTerminate() const;

    // The menu bar every window of ours carries (the application menu and "Window").
    QMenuBar* createMenuBar(QWidget* parent);

    void setExtractorSettings(ExtractorSettings settings) { extractorSettings_ = std::move(settings); }
    void setBundle(BundleInfo bundle) { bundle_ = std::move(bundle); }
    InfoWindowController* infoWindow() const { return infoWindow_.get(); }

    bool handledURL() const { return handledURL_; }
    qint64 activeExtractions() const { return activeExtractions_; }
    QWidget* window() const { return window_; }
    // Every run that has passed the update gate, working or waiting its turn.
    const std::vector<ExtractionRunner*>& runs() const { return runs_; }
    HandedCopies& handedCopies() { return handedCopies_; }
    std::size_t waitingRuns() const { return waiting_.size(); }
    RequiredUpdateWindowController* requiredUpdateWindow() const { return requiredUpdateWindow_.get(); }

signals:
    // The application should end (see shouldTerminate); the program decides how.
    void terminateRequested();

private:
    void showStartWindow();
    void showInfoWindow();
    void showRequiredUpdate(const UpdateGate::Required& required);
    void handleHandOffURL(const QString& url);
    void runExtraction(const QString& archive, const QStringList& items);
    void startRun(const QString& archive, const QStringList& items);
    void startWaitingRuns();
    void finishExtraction();
    void terminate();
    void activate();

    UpdateGate& gate_;
    ServiceRegistration& agentJob_;
    AgentRegistration registration_;
    ExtractorSettings extractorSettings_;
    BundleInfo bundle_;
    std::unique_ptr<InfoWindowController> infoWindow_;
    QPointer<QWidget> window_;
    bool handledURL_ = false;
    bool quitChosen_ = false;
    bool awaitingBusRequest_ = false;
    qint64 activeExtractions_ = 0;
    std::vector<ExtractionRunner*> runs_;
    std::deque<ExtractionRunner*> waiting_;
    std::size_t working_ = 0;
    HandedCopies handedCopies_;
    // Once shown, for the rest of the process.
    std::unique_ptr<RequiredUpdateWindowController> requiredUpdateWindow_;
};

}  // namespace corvale
