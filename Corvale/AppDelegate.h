#pragma once

#include "Corvale/AgentRegistration.h"
#include "Corvale/InfoWindowController.h"
#include "Corvale/UpdateGate.h"
#include "Extraction/ExtractionRun.h"
#include "Extraction/ExtractorSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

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
    AppDelegate(UpdateGate& gate, ServiceRegistration& agentJob, AgentRegistration registration, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Agent registration and update gate; the start window follows on the next turn of the
    // event loop, after any hand-off that came with the launch.
    void applicationDidFinishLaunching();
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
    const std::vector<ExtractionRunner*>& runs() const { return runs_; }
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
    qint64 activeExtractions_ = 0;
    std::vector<ExtractionRunner*> runs_;
    // Once shown, for the rest of the process.
    std::unique_ptr<RequiredUpdateWindowController> requiredUpdateWindow_;
};

}  // namespace corvale
