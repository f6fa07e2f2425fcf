// The agent's service object with a clock and a launcher of the tests' own.
#include "CorvaleAgent/AgentService.h"
#include "tests/support/ScratchFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace corvale {
namespace {

using namespace std::chrono_literals;

// Deferred tasks on a clock the test moves.
class ManualTasks : public DeferredTasks {
public:
    // Stores the due time as an absolute moment on the manual clock, so moving the clock later
    // needs no change to waiting tasks. Nothing runs here, not even with a zero delay; only
    // advance runs tasks.
    Ticket schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        tasks_.push_back({now_ + delay, ++next_, std::move(task)});
        return next_;
    }
    void cancel(Ticket ticket) override
    {
        // A ticket that has already run or been cancelled matches nothing, so cancelling it again
        // does no harm.
        std::erase_if(tasks_, [ticket](const Task& task) { return task.ticket == ticket; });
    }
    std::size_t pendingCount() const override { return tasks_.size(); }

    // Runs everything due up to and including the new time, earliest first, and equal due times in
    // the order they were scheduled. A task due at 30000 ms stays after advancing 29999 ms and
    // runs on the next 1 ms.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds end = now_ + by;
        for (;;) {
            auto due = std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return a.due < b.due; });
            if (due == tasks_.end() || due->due > end)
                break;
            // The clock stops at each task's own due time, so a task that schedules another counts
            // from that moment. The new one still runs in this same call if it falls due before
            // the end.
            now_ = due->due;
            // The task is moved out and erased before it is called, because it may schedule or
            // cancel, which changes the vector and would leave the iterator dangling.
            std::function<void()> task = std::move(due->task);
            tasks_.erase(due);
            task();
        }
        // Covers the stretch after the last task that ran, or the whole step when none was due.
        now_ = end;
    }

private:
    struct Task {
        std::chrono::milliseconds due;
        Ticket ticket;
        std::function<void()> task;
    };
    std::vector<Task> tasks_;
    std::chrono::milliseconds now_{0};
    Ticket next_ = 0;
};

struct Launch {
    QString program;
    QStringList arguments;
};

// Replaces the opener, the launcher and the exit with recorders, so a test can read what the
// service tried to do. The recorders hold a pointer to the fixture and the service uses its task
// clock, so a service must not outlive the test.
class AgentServiceTest : public ::testing::Test {
protected:
    // The failure flags are read when a recorder is called, not when the service is made, so a
    // test can change them on a service it already has.
    std::unique_ptr<AgentService> makeService(std::optional<HostApplication> host, QString supportPage = "https://example.org/support")
    {
        return std::make_unique<AgentService>(
            std::move(host), std::move(supportPage), tasks,
            [this](const QString& url, AgentService::Done done) {
                opened.push_back(url);
                // Completes inside the opener, so the hand-over is settled before
                // RequestExtraction returns and its result can be checked directly.
                done(!openFails, openFails ? "The name com.ostrevan.corvale was not provided by any .service files" : QString());
            },
            [this](const QString& program, const QStringList& arguments, QString& error) {
                launches.push_back({program, arguments});
                if (launchFails)
                    error = "No such file or directory";
                return !launchFails;
            },
            [this] { ++exits; });
    }
    static HostApplication bundleHost() { return {"/opt/Corvale.app", "/opt/Corvale.app/bin/corvale"}; }

    ManualTasks tasks;
    std::vector<Launch> launches;
    bool launchFails = false;
    std::vector<QString> opened;
    bool openFails = false;
    // Counts the exits instead of ending the process, so a second, unwanted exit would show as 2.
    int exits = 0;
};

TEST_F(AgentServiceTest, AFreshAgentWaitsForItsFirstCallHoweverLong)
{
    auto service = makeService(bundleHost());
    // No task may exist before the first call: one armed in the constructor would run within these
    // 24 hours and raise exits.
    tasks.advance(24h);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(tasks.pendingCount(), 0u);
}

TEST_F(AgentServiceTest, ItEndsThirtySecondsAfterTheLastCall)
{
    auto service = makeService(bundleHost());
    EXPECT_TRUE(service->RequestExtraction("/a.zip", {}));
    EXPECT_EQ(tasks.pendingCount(), 1u) << "the call and the open re-arm one exit, not two";
    // Tests both sides of the limit: at 29,999 ms the exit is still waiting, and at 30,000 ms it
    // runs.
    tasks.advance(29999ms);
    EXPECT_EQ(exits, 0);
    tasks.advance(1ms);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(tasks.pendingCount(), 0u);
}

TEST_F(AgentServiceTest, TwoCallsTwentySecondsApartKeepItUntilThirtyAfterTheSecond)
{
    auto service = makeService(bundleHost());
    service->RequestExtraction("/a.zip", {});
    // The second call comes at 20 s and moves the exit from 30 s to 50 s. The steps below stop at
    // 49 s, then reach 50 s.
    tasks.advance(20s);
    service->OpenSupportPage();
    EXPECT_EQ(tasks.pendingCount(), 1u);
    tasks.advance(29s);
    EXPECT_EQ(exits, 0) << "49 s in: the first call's exit must be gone";
    tasks.advance(1s);
    EXPECT_EQ(exits, 1);
}

TEST_F(AgentServiceTest, CallsAnsweredEarlyStillCountAsActivity)
{
    // With no application and an unusable support page, both calls fail before opening or
    // launching anything. The second at 25 s must still move the exit to 55 s, so at 50 s the
    // agent is running and the last 5 s end it.
    auto service = makeService(std::nullopt, "not a url");
    service->RequestExtraction("/a.zip", {});
    tasks.advance(25s);
    service->OpenSupportPage();
    tasks.advance(25s);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(tasks.pendingCount(), 1u);
    tasks.advance(5s);
    EXPECT_EQ(exits, 1);
}

TEST_F(AgentServiceTest, ExtractionRepliesAndLogLines)
{
    // The reply and the opened URL are separate columns because they do not follow each other: an
    // empty archive path replies true with nothing opened, while a failed hand-over replies false
    // after the URL was passed on. An empty openedURL means the opener must not be called.
    struct Case {
        const char* name;
        std::optional<HostApplication> host;
        QString archive;
        QStringList items;
        bool openFails;
        bool reply;
        std::optional<QString> openedURL;
        std::vector<std::string> logged;
        std::vector<std::string> notLogged;
    };
    // In the expected URLs a space becomes %20 and an & inside a name %26, while slashes stay as
    // they are. Repeated items are kept, so two "docs" give two item parameters in the same order.
    const Case cases[] = {
        {"no application", std::nullopt, "/a.zip", {}, false, false, std::nullopt, {"Host app: not found"}, {"Cannot open"}},
        {"empty archive path", bundleHost(), "", {"x"}, false, true, std::nullopt, {"Host app: /opt/Corvale.app"}, {}},
        {"whole archive", bundleHost(), "/home/ann/Q3 & Q4.zip", {}, false, true, "corvale://extract?archive=/home/ann/Q3%20%26%20Q4.zip",
         {"Host app: /opt/Corvale.app"}, {"Cannot open"}},
        {"items", bundleHost(), "/a.zip", {"docs", "docs"}, false, true, "corvale://extract?archive=/a.zip&item=docs&item=docs",
         {"Host app: /opt/Corvale.app"}, {}},
        {"the hand-over fails", bundleHost(), "/a.zip", {}, true, false, "corvale://extract?archive=/a.zip",
         {"Host app: /opt/Corvale.app", "Cannot open host app: The name com.ostrevan.corvale was not provided by any .service files"}, {}},
        // Refused before anything is handed over: no path holds a NUL, and a relative one
        // would be resolved against whatever folder the agent happens to run in.
        {"a NUL in the archive path", bundleHost(), QStringLiteral("/tmp/t.zip") + QChar(0) + "/Holiday Photos.zip", {}, false, false,
         std::nullopt, {"Host app: /opt/Corvale.app"}, {"Cannot open"}},
        {"a NUL in an item", bundleHost(), "/tmp/t.zip", {QStringLiteral("a") + QChar(0) + "b"}, false, false, std::nullopt, {}, {}},
        {"a relative archive path", bundleHost(), "Downloads/t.zip", {}, false, false, std::nullopt,
         {"Not an absolute archive path: Downloads/t.zip"}, {"Cannot open"}},
        {"a path relative to the home folder", bundleHost(), "~/t.zip", {}, false, false, std::nullopt, {}, {}},
    };
    // The recorders belong to the fixture and outlive each case's service, so opened is cleared
    // and openFails set every time round. launches is left to build up, so a single launch fails
    // its own case and all later ones. The clock is not moved, so no idle exit runs here.
    for (const Case& c : cases) {
        opened.clear();
        openFails = c.openFails;
        auto service = makeService(c.host);
        // Capture starts after the service is made, so the expected "Host app" lines have to be
        // written during the request itself.
        testing::internal::CaptureStderr();
        EXPECT_EQ(service->RequestExtraction(c.archive, c.items), c.reply) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.openedURL) {
            ASSERT_EQ(opened.size(), 1u) << c.name;
            EXPECT_EQ(opened[0], *c.openedURL) << c.name;
        } else {
            EXPECT_TRUE(opened.empty()) << c.name;
        }
        EXPECT_TRUE(launches.empty()) << c.name << ": nothing is started with the URL as an argument";
        for (const std::string& line : c.logged)
            EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << log;
        for (const std::string& line : c.notLogged)
            EXPECT_EQ(log.find(line), std::string::npos) << c.name << ": " << log;
    }
}

TEST_F(AgentServiceTest, TheAnswerWaitsForTheHandOverAndTheIdleExitDoesNot)
{
    // Keeping the completion callbacks leaves both hand-overs open, which the fixture's opener
    // cannot do because it completes at once.
    std::vector<AgentService::Done> pending;
    AgentService service(bundleHost(), "https://example.org/support", tasks,
                         [&](const QString&, AgentService::Done done) { pending.push_back(std::move(done)); }, {}, [this] { ++exits; });
    std::vector<bool> answers;
    // This overload reports through a callback instead of a return value, so a request can stay
    // unanswered while another one starts.
    service.requestExtraction("/a.zip", {}, [&](bool answer) { answers.push_back(answer); });
    service.requestExtraction("/b.zip", {}, [&](bool answer) { answers.push_back(answer); });
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(answers.empty()) << "no answer before the application took the URL";
    EXPECT_EQ(tasks.pendingCount(), 1u) << "re-armed when the hand-over was issued";
    // Completed in reverse order: b.zip fails first, then a.zip succeeds. The answers come as
    // false, true, which shows that each completion reaches its own request at once and does not
    // wait for the earlier one.
    pending[1](false, "no reply");
    pending[0](true, QString());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(AgentServiceTest, SupportPageReplies)
{
    auto invalid = makeService(bundleHost(), "::not a url::");
    EXPECT_FALSE(invalid->OpenSupportPage());
    EXPECT_TRUE(launches.empty());

    auto page = makeService(bundleHost(), "https://example.org/support me");
    EXPECT_FALSE(page->OpenSupportPage()) << "a space makes no URL";

    auto valid = makeService(bundleHost(), "https://example.org/support");
    EXPECT_TRUE(valid->OpenSupportPage());
    // One launch in total also shows that the refused page with the space started nothing, since
    // the list was not cleared in between.
    ASSERT_EQ(launches.size(), 1u);
    // The address is one separate argument to xdg-open, not part of a command line that a shell
    // would split.
    EXPECT_EQ(launches[0].program, "xdg-open");
    EXPECT_EQ(launches[0].arguments, QStringList{"https://example.org/support"});

    // The same service is used again; its launcher sees the changed flag on the next call.
    launchFails = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(valid->OpenSupportPage());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open support page: No such file or directory"), std::string::npos);
}

// Locating the application: the bundle three levels up, else the desktop entry.
class HostApplicationTest : public ::testing::Test {
protected:
    QString path(const std::string& relative) const { return QString::fromStdString((scratch / relative).string()); }
    // Creates missing parent folders first, then sets the mode to read, write and execute for the
    // owner alone, replacing what the new file had.
    void makeExecutable(const std::string& relative) const
    {
        std::filesystem::create_directories((scratch / relative).parent_path());
        test::writeFile(scratch / relative, "#!/bin/sh\n");
        std::filesystem::permissions(scratch / relative, std::filesystem::perms::owner_all);
    }
    test::ScratchFolder scratch;
};

TEST_F(HostApplicationTest, TheBundleIsThreeLevelsAboveTheAgent)
{
    // The agent is the only file created. bin/corvale does not exist, yet the bundle must be
    // found, so its path is derived from the folder and not looked up on disk.
    makeExecutable("Apps/Corvale.app/libexec/corvale/corvale-agent");
    const auto host = HostApplication::locate(path("Apps/Corvale.app/libexec/corvale/corvale-agent"), QString());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->path, path("Apps/Corvale.app"));
    EXPECT_EQ(host->executable, path("Apps/Corvale.app/bin/corvale"));

    // Going up from the link itself would pass b and a and end at elsewhere, which is no bundle.
    // The right answer can only come from the link's target.
    std::filesystem::create_directories(scratch / "elsewhere/a/b");
    std::filesystem::create_symlink(scratch / "Apps/Corvale.app/libexec/corvale/corvale-agent", scratch / "elsewhere/a/b/agent");
    const auto linked = HostApplication::locate(path("elsewhere/a/b/agent"), QString());
    ASSERT_TRUE(linked) << "links are resolved before going up";
    EXPECT_EQ(linked->path, path("Apps/Corvale.app"));
}

TEST_F(HostApplicationTest, AnyOtherFolderFallsBackToTheDesktopEntry)
{
    // Two near misses in the right layout: one differs in letter case, the other has an extra
    // letter.
    makeExecutable("Other/Corvale.App/libexec/corvale/corvale-agent");
    makeExecutable("Other/Corvale.apps/libexec/corvale/corvale-agent");
    makeExecutable("programs/my corvale");
    // The entry tests three things at once: quotes that keep a path with a space together, a %u
    // field that must not end up in the path, and a second Exec in another group that must not
    // replace the first.
    test::writeFile(scratch / "com.ostrevan.corvale.desktop",
                    "[Desktop Entry]\nName=Corvale\nExec=\"" + (scratch / "programs/my corvale").string() + "\" %u\n"
                    "[Desktop Action other]\nExec=/bin/false\n");
    const QString entry = path("com.ostrevan.corvale.desktop");
    for (const char* agent : {"Other/Corvale.App/libexec/corvale/corvale-agent", "Other/Corvale.apps/libexec/corvale/corvale-agent"}) {
        // An empty entry path leaves nothing to fall back to, so this shows that the folder alone
        // is turned down.
        EXPECT_FALSE(HostApplication::locate(path(agent), QString())) << agent << ": the extension must be exactly \"app\"";
        const auto host = HostApplication::locate(path(agent), entry);
        ASSERT_TRUE(host) << agent;
        // In the fallback, path names the desktop entry itself and only executable comes from its
        // Exec line, unlike a bundle, where path is the folder.
        EXPECT_EQ(host->path, entry);
        EXPECT_EQ(host->executable, path("programs/my corvale"));
    }
    // With no agent path the entry is the only source, so a missing file means no application.
    EXPECT_FALSE(HostApplication::locate(QString(), path("missing.desktop")));
    // The quote is never closed, so there is no telling where the program's path ends, and the
    // entry counts as not found rather than giving a partial path.
    test::writeFile(scratch / "broken.desktop", "[Desktop Entry]\nExec=\"/unclosed %u\n");
    EXPECT_FALSE(HostApplication::locate(QString(), path("broken.desktop")));
}

}  // namespace
}  // namespace corvale
