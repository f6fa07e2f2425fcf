#include "Corvale/AppDelegate.h"

#include "Corvale/AppText.h"
#include "Corvale/ExtractionRunner.h"
#include "Corvale/RequiredUpdateWindow.h"
#include "Corvale/RequiredUpdateWindowController.h"
#include "Corvale/Updater.h"
#include "Platform/Core/HandOffURL.h"
#include "Platform/Core/PathConversion.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <utility>

namespace corvale {

namespace {

// How long a run waits for the update gate's first answer before it goes on without it.
constexpr std::chrono::seconds gateWait{4};

std::vector<std::string> utf8(const QStringList& items)
{
    std::vector<std::string> converted;
    converted.reserve(std::size_t(items.size()));
    for (const QString& item : items)
        converted.push_back(item.toStdString());
    return converted;
}

}  // namespace

// The gate and the job are held by reference, so both must outlive the delegate.
AppDelegate::AppDelegate(UpdateGate& gate, ServiceRegistration& agentJob, AgentRegistration registration, QObject* parent)
    : QObject(parent), gate_(gate), agentJob_(agentJob), registration_(std::move(registration))
{
}

AppDelegate::~AppDelegate()
{
    // Each run stops asking and finishes what it is writing before its thread is let go.
    for (ExtractionRunner* run : runs_)
        delete run;
}

void AppDelegate::applicationDidFinishLaunching(Launch launch)
{
    handedCopies_.removeStale();
    registration_.registerAgent(this);
    QPointer<AppDelegate> weakSelf(this);
    gate_.setOnRequired([weakSelf](const UpdateGate::Required& required) {
        if (weakSelf)
            weakSelf->showRequiredUpdate(required);
    });
    gate_.start();
    if (launch == Launch::byUser) {
        QMetaObject::invokeMethod(this, &AppDelegate::showStartWindow, Qt::QueuedConnection);
        return;
    }
    // The bus delivers its call once we own the name, on some later turn of the event loop:
    // a start window decided before it would show for a hand-off.
    awaitingBusRequest_ = true;
    QTimer::singleShot(busRequestWait, this, [this] {
        if (std::exchange(awaitingBusRequest_, false) && shouldTerminate())
            terminate();
    });
}

QMenuBar* AppDelegate::createMenuBar(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    // The application menu has no title of its own on the original desktop, which shows the
    // program's name in its place; here the name is its title.
    QMenu* application = bar->addMenu(AppText::tr("Corvale"));
    QAction* about = application->addAction(AppText::tr("About Corvale"));
    connect(about, &QAction::triggered, this, [parent] {
        auto* box = new QMessageBox(QMessageBox::NoIcon, AppText::tr("About Corvale"),
                                    QStringLiteral("Corvale %1").arg(QCoreApplication::applicationVersion()), QMessageBox::Ok, parent);
        box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    if (Updater::shared().controller()) {
        QAction* check = application->addAction(AppText::tr("Check for Updates…"));
        connect(check, &QAction::triggered, &Updater::shared(), &Updater::checkForUpdates);
    }
    application->addSeparator();
    QAction* hide = application->addAction(AppText::tr("Hide Corvale"));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Hiding is minimising here: a minimised window still counts as showing, as a hidden
    // application's windows do.
    connect(hide, &QAction::triggered, this, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->showMinimized();
    });
    QAction* quit = application->addAction(AppText::tr("Quit Corvale"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] {
        quitChosen_ = true;
        terminate();
    });

    QMenu* windowMenu = bar->addMenu(AppText::tr("Window"));
    QAction* close = windowMenu->addAction(AppText::tr("Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, [] {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    });
    for (QAction* action : {hide, quit, close})
        action->setShortcutContext(Qt::ApplicationShortcut);
    return bar;
}

void AppDelegate::showStartWindow()
{
    // The launch brought a hand-off, so no start window is shown and the updater is not started
    // here.
    if (handledURL_)
        return;
    if (gate_.required()) {
        showRequiredUpdate(*gate_.required());
        return;
    }
    showInfoWindow();
    Updater::shared().start();
}

void AppDelegate::showInfoWindow()
{
    infoWindow_ = std::make_unique<InfoWindowController>(
        agentJob_, bundle_, [this] { registration_.registerAgain(); }, [this](QWidget* owner) { return createMenuBar(owner); });
    window_ = infoWindow_->window();
    window_->show();
    activate();
}

void AppDelegate::reopen()
{
    awaitingBusRequest_ = false;
    if (window_) {
        window_->show();
        activate();
    } else if (gate_.required()) {
        showRequiredUpdate(*gate_.required());
    } else {
        showInfoWindow();
    }
}

void AppDelegate::showRequiredUpdate(const UpdateGate::Required& required)
{
    // Shown once; asked again (a hand-off, a later verdict), it comes back if minimised.
    if (requiredUpdateWindow_) {
        activate();
        return;
    }
    requiredUpdateWindow_ = std::make_unique<RequiredUpdateWindowController>(required, Updater::shared());
    connect(requiredUpdateWindow_.get(), &RequiredUpdateWindowController::quitRequested, this, [this] {
        quitChosen_ = true;
        terminate();
    });
    // The new window shows before the information window goes, so that the application
    // never has no window left, which would end it.
    QPointer<QWidget> infoWindow = window_;
    window_ = requiredUpdateWindow_->window();
    window_->show();
    if (infoWindow)
        infoWindow->close();
    if (infoWindow_)
        infoWindow_.release()->deleteLater();
    activate();
}

void AppDelegate::openURLs(const QStringList& urls)
{
    if (urls.isEmpty())
        return;
    const bool launchedForThese = std::exchange(awaitingBusRequest_, false);
    for (const QString& url : urls)
        handleHandOffURL(url);
    // URLs that were no hand-off leave a launch for them where a launch by the user is.
    if (launchedForThese)
        QMetaObject::invokeMethod(this, &AppDelegate::showStartWindow, Qt::QueuedConnection);
}

void AppDelegate::handleHandOffURL(const QString& url)
{
    const std::optional<HandOff> handOff = HandOffURL::parse(url);
    if (!handOff)
        return;
    handledURL_ = true;
    // Counted now, not when the run starts on the next turn: a decision to quit taken in
    // between must see it, or the application ends with a hand-off it has accepted.
    ++activeExtractions_;
    activate();
    // Taken now, while the agent waits for this call to return and the preview for the agent:
    // the preview keeps its copy that long, and no longer.
    const QString archive = pathToQString(handedCopies_.adopt(qStringToPath(handOff->archivePath)));
    QMetaObject::invokeMethod(this, [this, archive, items = handOff->items] { runExtraction(archive, items); }, Qt::QueuedConnection);
}

void AppDelegate::runExtraction(const QString& archive, const QStringList& items)
{
    gate_.waitForFirstCheck(gateWait, this, [this, archive, items] {
        if (gate_.required()) {
            showRequiredUpdate(*gate_.required());
            handedCopies_.release(qStringToPath(archive));
            finishExtraction();
            return;
        }
        startRun(archive, items);
    });
}

void AppDelegate::startRun(const QString& archive, const QStringList& items)
{
    auto* run = new ExtractionRunner(qStringToPath(archive), utf8(items), extractorSettings_);
    runs_.push_back(run);
    connect(run, &ExtractionRunner::finished, this, [this, run, archive] {
        handedCopies_.release(qStringToPath(archive));
        std::erase(runs_, run);
        run->deleteLater();
        --working_;
        startWaitingRuns();
        finishExtraction();
    });
    waiting_.push_back(run);
    startWaitingRuns();
}

void AppDelegate::startWaitingRuns()
{
    while (working_ < workingRunLimit && !waiting_.empty()) {
        ExtractionRunner* next = waiting_.front();
        waiting_.pop_front();
        ++working_;
        next->start();
    }
}

void AppDelegate::finishExtraction()
{
    --activeExtractions_;
    if (shouldTerminate())
        terminate();
}

bool AppDelegate::shouldTerminate() const
{
    // With two runs and no window, the first to end leaves the count at 1 and nothing happens; the
    // second brings it to 0 and the application is asked to end.
    return quitChosen_ || (activeExtractions_ == 0 && (!window_ || !window_->isVisible()));
}

void AppDelegate::terminate() { emit terminateRequested(); }

void AppDelegate::activate()
{
    // A window the user closed stays closed; a minimised one would stay where it is however
    // often it is raised.
    if (!window_ || !window_->isVisible())
        return;
    if (window_->isMinimized()) {
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
}

}  // namespace corvale
