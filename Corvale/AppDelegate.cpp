#include "Corvale/AppDelegate.h"

#include "Platform/Core/HandOffURL.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <chrono>

namespace corvale {

namespace {

// How long a run waits for the update gate's first answer before it goes on without it.
constexpr std::chrono::seconds gateWait{4};

}  // namespace

AppDelegate::AppDelegate(UpdateGate& gate, QObject* parent) : QObject(parent), gate_(gate) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    QPointer<AppDelegate> weakSelf(this);
    gate_.setOnRequired([weakSelf](const UpdateGate::Required& required) {
        if (weakSelf)
            weakSelf->showRequiredUpdate(required);
    });
    gate_.start();
    QMetaObject::invokeMethod(this, &AppDelegate::showStartWindow, Qt::QueuedConnection);
}

QMenuBar* AppDelegate::createMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    // The application menu has no title of its own on the original desktop, which shows the
    // program's name in its place; here the name is its title.
    QMenu* application = bar->addMenu(tr("Corvale"));
    QAction* about = application->addAction(tr("About Corvale"));
    connect(about, &QAction::triggered, qApp, [] { QApplication::aboutQt(); });
    application->addSeparator();
    QAction* hide = application->addAction(tr("Hide Corvale"));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(hide, &QAction::triggered, qApp, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->isWindow())
                widget->showMinimized();
    });
    QAction* quit = application->addAction(tr("Quit Corvale"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &AppDelegate::terminate);

    QMenu* windowMenu = bar->addMenu(tr("Window"));
    QAction* close = windowMenu->addAction(tr("Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, qApp, [] {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    });
    for (QAction* action : {hide, quit, close})
        action->setShortcutContext(Qt::ApplicationShortcut);
    return bar;
}

void AppDelegate::showStartWindow()
{
    if (handledURL_)
        return;
    if (gate_.required()) {
        showRequiredUpdate(*gate_.required());
        return;
    }
}

void AppDelegate::showRequiredUpdate(const UpdateGate::Required&) {}

void AppDelegate::openURLs(const QStringList& urls)
{
    for (const QString& url : urls)
        handleHandOffURL(url);
}

void AppDelegate::handleHandOffURL(const QString& url)
{
    const std::optional<HandOff> handOff = HandOffURL::parse(url);
    if (!handOff)
        return;
    handledURL_ = true;
    activate();
    QMetaObject::invokeMethod(this, [this, handOff = *handOff] { runExtraction(handOff.archivePath, handOff.items); },
                              Qt::QueuedConnection);
}

void AppDelegate::runExtraction(const QString& archive, const QStringList& items)
{
    ++activeExtractions_;
    gate_.waitForFirstCheck(gateWait, this, [this, archive, items] {
        if (gate_.required()) {
            showRequiredUpdate(*gate_.required());
            finishExtraction();
            return;
        }
        startRun(archive, items);
    });
}

void AppDelegate::startRun(const QString&, const QStringList&) { finishExtraction(); }

void AppDelegate::finishExtraction()
{
    --activeExtractions_;
    if (activeExtractions_ == 0 && (!window_ || !window_->isVisible()))
        terminate();
}

void AppDelegate::terminate() { emit terminateRequested(); }

void AppDelegate::activate()
{
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
}

}  // namespace corvale
