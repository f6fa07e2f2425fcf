/*
 * Gives the application's tests a real delegate over scratch state, together with helpers that
 * find its windows on screen. SetUp points the settings at the scratch folder, then builds the job
 * and the gate, and last the delegate that uses both. Tests call the delegate as the platform
 * would, poll for the windows it opens and read how often it asked to quit. TearDown takes the
 * delegate away before the things it refers to.
 */
#pragma once

#include "Corvale/AgentRegistration.h"
#include "Corvale/AppDelegate.h"
#include "Corvale/UpdateGate.h"
#include "Platform/Core/ServiceRegistration.h"
#include "Platform/Core/UserDefaults.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace corvale::test {

// The visible top-level windows of one type that `match` accepts, oldest first.
template <typename T>
QList<T*> visibleWindows(const std::function<bool(T*)>& match = [](T*) { return true; })
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible() && match(window))
            found.push_back(window);
    return found;
}

// Searches again on each poll and returns the first match. The result is null if the wait ends
// without one, so callers check it before use.
template <typename T>
T* waitForWindow(const std::function<bool(T*)>& match = [](T*) { return true; })
{
    T* window = nullptr;
    waitUntil([&] {
        const QList<T*> found = visibleWindows<T>(match);
        window = found.isEmpty() ? nullptr : found.front();
        return window != nullptr;
    });
    return window;
}

// An application delegate with its settings, its agent job and its archives in a scratch
// folder, and no session bus.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before UserDefaults::application() is used below, so that the agent's
        // registration works on scratch settings.
        UserDefaults::setStorageFolder(QString::fromStdString((scratch / "defaults").string()));
        writeFile(scratch / "job.plist", "[D-BUS Service]\nName=test.agent\nExec=agent\n");
        job = std::make_unique<ServiceRegistration>("test.agent", path("job.plist"), "/opt/Corvale.app/libexec/corvale/corvale-agent",
                                                    path("services"), std::nullopt);
        gate = std::make_unique<UpdateGate>(BundleInfo());
        delegate = std::make_unique<AppDelegate>(*gate, *job, AgentRegistration(*job, UserDefaults::application(), "/opt/Corvale.app#1"));
        // The request to quit is only counted, so the test program keeps running and a test can
        // check for exactly one.
        QObject::connect(delegate.get(), &AppDelegate::terminateRequested, [this] { ++terminations; });
    }
    void TearDown() override
    {
        delegate.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isWindow())
                widget->deleteLater();
        QCoreApplication::processEvents();
        // The storage folder is a static setting that outlives the fixture, so it is changed back
        // once the delegate is gone.
        UserDefaults::setStorageFolder(QString());
    }

    QString path(const std::string& relative) const { return QString::fromStdString((scratch / relative).string()); }
    static QString handOff(const std::filesystem::path& archive, const QStringList& items = {});

    // Members are destroyed in reverse order, so the delegate goes before the gate and job it
    // refers to, and the folder with their files goes last.
    ScratchFolder scratch;
    std::unique_ptr<ServiceRegistration> job;
    std::unique_ptr<UpdateGate> gate;
    std::unique_ptr<AppDelegate> delegate;
    int terminations = 0;
};

}  // namespace corvale::test
