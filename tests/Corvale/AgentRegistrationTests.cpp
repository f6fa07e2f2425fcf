// Registering the agent at launch: when it is needed, what is undone first, what is stored.
#include "Corvale/AgentRegistration.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScratchFolder.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <vector>

namespace corvale {
namespace {

using Status = ServiceRegistration::Status;

// Stands in for a real service by overriding the three calls, so only the order of calls and the
// resulting status matter. Register and unregister move the status as a successful run would,
// which lets a test run the check twice in a row.
class RecordingJob : public ServiceRegistration {
public:
    RecordingJob() : ServiceRegistration("test.agent", {}, {}, {}, std::nullopt) {}
    Status current = Status::notRegistered;
    bool registrationFails = false;
    std::vector<std::string> calls;

    Status status() const override { return current; }
    bool registerService(QString& error) override
    {
        // Recorded before the failure check, so a refused attempt still shows up in the list; on
        // failure the status stays as it was.
        calls.push_back("register");
        if (registrationFails) {
            error = "the folder is read-only";
            return false;
        }
        current = Status::enabled;
        return true;
    }
    bool unregisterService(QString&) override
    {
        calls.push_back("unregister");
        current = Status::notRegistered;
        return true;
    }
};

class AgentRegistrationTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own folder. TearDown
    // runs before the fixture's members are destroyed, so the storage setting is replaced while
    // the scratch folder still exists.
    void SetUp() override { UserDefaults::setStorageFolder(QString::fromStdString((scratch / "defaults").string())); }
    void TearDown() override { UserDefaults::setStorageFolder(QString()); }
    // Plays one launch: the result of the quick check goes straight into perform. The registration
    // object is new on each call, so only the job and the stored defaults carry over from one
    // launch to the next.
    void run(const QString& marker)
    {
        AgentRegistration registration(job, UserDefaults::application(), marker);
        registration.perform(registration.quickCheck());
    }
    static void store(const QString& marker)
    {
        UserDefaults defaults = UserDefaults::application();
        defaults.setValue(UserDefaults::agentRegisteredForKey, marker);
        defaults.sync();
    }
    static QString stored() { return UserDefaults::application().stringForKey(UserDefaults::agentRegisteredForKey); }

    test::ScratchFolder scratch;
    RecordingJob job;
};

TEST_F(AgentRegistrationTest, TheFiveCases)
{
    struct Case {
        const char* name;
        Status status;
        // No value means the key is absent from the defaults, as opposed to holding a marker that
        // differs.
        std::optional<QString> storedMarker;
        std::vector<std::string> calls;
    };
    const QString marker = "/opt/Corvale.app#97";
    // The marker counts only together with the status. In the second row
    // "/home/ann/Corvale.app#96" differs from "/opt/Corvale.app#97", so an enabled job is undone
    // and registered again. In the last row the marker matches, yet the job is not registered, so
    // it is registered with nothing to undo first.
    const Case cases[] = {
        {"same copy and build, enabled", Status::enabled, marker, {}},
        {"moved or updated", Status::enabled, QString("/home/ann/Corvale.app#96"), {"unregister", "register"}},
        {"requires approval", Status::requiresApproval, marker, {"unregister", "register"}},
        {"not registered", Status::notRegistered, std::nullopt, {"register"}},
        {"not found", Status::notFound, std::nullopt, {"register"}},
        {"a matching marker while not enabled", Status::notRegistered, marker, {"register"}},
    };
    for (const Case& c : cases) {
        // The rows share one job and one defaults folder, and each run leaves a marker and an
        // enabled status behind. Without this reset, a row with no stored marker would find that
        // of the row before.
        UserDefaults defaults = UserDefaults::application();
        defaults.remove(UserDefaults::agentRegisteredForKey);
        defaults.sync();
        if (c.storedMarker)
            store(*c.storedMarker);
        job.current = c.status;
        job.calls.clear();
        run(marker);
        EXPECT_EQ(job.calls, c.calls) << c.name;
        EXPECT_EQ(stored(), marker) << c.name;
    }
}

TEST_F(AgentRegistrationTest, AFailedRegistrationIsLoggedAndStoresNothing)
{
    // The old marker must survive the failure: it ends in "#1" while this copy's ends in "#2", so
    // the mismatch is still there at the next launch.
    store("/old/Corvale.app#1");
    job.registrationFails = true;
    testing::internal::CaptureStderr();
    run("/opt/Corvale.app#2");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Corvale: agent registration failed: the folder is read-only"), std::string::npos) << log;
    EXPECT_EQ(stored(), "/old/Corvale.app#1") << "the next launch tries again";
}

TEST_F(AgentRegistrationTest, TheApplicationsServiceIsRegisteredBesideTheAgent)
{
    // The agent hands extractions over through the application's service; an agent that is
    // registered without it cannot hand anything over.
    const QString marker = "/opt/Corvale.app#97";
    RecordingJob application;
    // The agent alone would need nothing here, being enabled with a matching marker. Only the
    // application's status can trigger the work that follows.
    store(marker);
    job.current = Status::enabled;
    application.current = Status::notRegistered;
    AgentRegistration registration(job, UserDefaults::application(), marker, &application);
    registration.perform(registration.quickCheck());
    EXPECT_EQ(job.calls, (std::vector<std::string>{"unregister", "register"})) << "the same copy and build, but no application service";
    EXPECT_EQ(application.calls, (std::vector<std::string>{"register"}));

    job.calls.clear();
    application.calls.clear();
    // Reuses the same registration object: the first pass left both jobs enabled, and the second
    // check has to see that new status.
    registration.perform(registration.quickCheck());
    EXPECT_TRUE(job.calls.empty() && application.calls.empty()) << "both registered: nothing to do";

    // Only the application's job fails now. The agent's job is still enabled from the first pass,
    // hence its unregister before register.
    application.current = Status::notRegistered;
    application.registrationFails = true;
    testing::internal::CaptureStderr();
    registration.perform(registration.quickCheck());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Corvale: application registration failed: the folder is read-only"), std::string::npos) << log;
    EXPECT_EQ(job.calls, (std::vector<std::string>{"unregister", "register"})) << "the agent is registered all the same";
}

TEST(AgentRegistrationMarker, PathHashBuild)
{
    // Only the build "97" goes in after the hash, not the version "1.0"; an empty bundle info
    // still leaves the hash at the end.
    EXPECT_EQ(AgentRegistration::marker("/Applications/Corvale.app", BundleInfo("id", "97", "1.0", "", "", "")), "/Applications/Corvale.app#97");
    EXPECT_EQ(AgentRegistration::marker("/x/Corvale.app", BundleInfo()), "/x/Corvale.app#");
}

// The service file itself, without a bus: status from what is on disk.
TEST(ServiceRegistrationFile, WrittenWithThisCopysAgentAndRemovedAgain)
{
    test::ScratchFolder scratch;
    const auto path = [&](const char* relative) { return QString::fromStdString((scratch / relative).string()); };
    ServiceRegistration job("test.agent", path("job.plist"), "/opt/My \"Apps\"/Corvale.app/libexec/corvale/corvale-agent", path("data/dbus-1/services"),
                            std::nullopt);
    // The source file job.plist does not exist yet, which is what separates "not found" from "not
    // registered". Registering in that state must fail and fill in the error.
    EXPECT_EQ(job.status(), ServiceRegistration::Status::notFound);
    QString error;
    EXPECT_FALSE(job.registerService(error));
    EXPECT_FALSE(error.isEmpty());

    test::writeFile(scratch / "job.plist", "# comment\n[D-BUS Service]\nName=test.agent\nExec=corvale-agent\n");
    EXPECT_EQ(job.status(), ServiceRegistration::Status::notRegistered);
    ASSERT_TRUE(job.registerService(error)) << error.toStdString();
    EXPECT_EQ(job.status(), ServiceRegistration::Status::enabled) << "no bus: an installed file counts as enabled";
    // Comment, section and name are carried over from the source file; only the Exec= program is
    // replaced by the full path. A path containing double quotes comes out in single quotes, while
    // the plain path further down gets double quotes.
    EXPECT_EQ(test::readFile(scratch / "data/dbus-1/services/test.agent.service"),
              "# comment\n[D-BUS Service]\nName=test.agent\nExec='/opt/My \"Apps\"/Corvale.app/libexec/corvale/corvale-agent'\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch / "data/dbus-1/services"))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left beside it";
    ASSERT_TRUE(job.unregisterService(error));
    EXPECT_EQ(job.status(), ServiceRegistration::Status::notRegistered);

    // The application's service starts it with the argument that tells it the bus did.
    test::writeFile(scratch / "app.service", "[D-BUS Service]\nName=com.ostrevan.corvale\nExec=corvale --gapplication-service\n");
    // Extra arguments follow the program in Exec=, each quoted on its own.
    ServiceRegistration application("com.ostrevan.corvale", path("app.service"), "/opt/Corvale.app/bin/corvale", path("data/dbus-1/services"),
                                    std::nullopt, {"--gapplication-service"});
    ASSERT_TRUE(application.registerService(error)) << error.toStdString();
    EXPECT_EQ(test::readFile(scratch / "data/dbus-1/services/com.ostrevan.corvale.service"),
              "[D-BUS Service]\nName=com.ostrevan.corvale\nExec=\"/opt/Corvale.app/bin/corvale\" \"--gapplication-service\"\n");
}

// The bus rejects a whole service file at a backslash its reader does not know, and splits
// Exec= like a shell: whatever a folder is called, the bus must still start the program in it.
TEST(ServiceRegistrationFile, TheBusStartsAProgramWhateverItsFolderIsCalled)
{
    // The folder name is used twice, in the program's path and as its first argument, so both
    // kinds of quoting are tested with the same awkward characters.
    for (const std::string folder : {"plain", "My \"Apps\"", "cost $5 `now`", "it's \"quoted\" \\ $HOME", "back\\slash"}) {
        SCOPED_TRACE(folder);
        test::ScratchFolder scratch;
        const auto program = scratch / folder / "agent";
        std::filesystem::create_directories(program.parent_path());
        // Writes the first argument to the file named by the second. The %s format keeps
        // backslashes as they are and adds no newline, so the file can be compared with the folder
        // name exactly.
        test::writeFile(program, "#!/bin/sh\nprintf %s \"$1\" > \"$2\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        test::writeFile(scratch / "job.plist", "[D-BUS Service]\nName=test.quoted\nExec=agent\n");
        const QString services = QString::fromStdString((scratch / "services").string());
        const auto record = scratch / "started with";
        ServiceRegistration job("test.quoted", QString::fromStdString((scratch / "job.plist").string()), QString::fromStdString(program.string()),
                                services, std::nullopt, {QString::fromStdString(folder), QString::fromStdString(record.string())});
        QString error;
        ASSERT_TRUE(job.registerService(error)) << error.toStdString();
        test::PrivateBus bus(services, QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(bus.started());
        QDBusConnection connection = bus.connect("quoting");
        // Separates two failures: a name missing here means the bus did not accept the service
        // file, while a name that is listed but leaves no record points to the Exec= line.
        const QDBusReply<QStringList> names = connection.interface()->activatableServiceNames();
        EXPECT_TRUE(names.value().contains("test.quoted")) << test::readFile(scratch / "services/test.quoted.service");
        // The script exits without ever claiming the bus name, so the reply cannot show success
        // and is ignored; the record file is the proof.
        connection.interface()->asyncCall("StartServiceByName", "test.quoted", 0u);
        // The shell creates the file before printf fills it, so existence alone could be seen too
        // early; the content is compared as well.
        EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(record) && test::readFile(record) == folder; }));
        // The connection name is used again for the next folder, so it has to be released here.
        QDBusConnection::disconnectFromBus("quoting");
    }
}

}  // namespace
}  // namespace corvale
