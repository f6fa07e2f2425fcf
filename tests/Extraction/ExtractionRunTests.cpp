#include "Extraction/ExtractionRun.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/Extraction/ScriptedInteraction.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace corvale;
using namespace corvale::test;

namespace {

struct ExtractRun : ::testing::Test {
    // Must stay above dest, whose initialiser uses it: members are initialised in the order of
    // declaration.
    ScratchFolder scratch;
    std::filesystem::path dest = scratch / "dest";
    ScriptedInteraction interaction;

    void SetUp() override
    {
        std::filesystem::create_directory(dest);
        interaction.destination = dest;
        std::filesystem::create_directories(scratch / "src/docs");
        // Longer than the 65536-byte buffer in wrongPasswordPastTheCheck, so one read there cannot
        // cover the whole file.
        writeFile(scratch / "src/docs/a.txt", std::string(100000, 'a'));
        writeFile(scratch / "src/top.txt", "top");
    }

    // An archive of src made by a packaged tool; empty when the tool is missing.
    std::filesystem::path make(const std::string& name, const std::string& command)
    {
        // The first word of the command names the tool: "zip -q -r -P secret" is cut at its first
        // space and gives "zip".
        if (!toolAvailable(command.substr(0, command.find(' '))))
            return {};
        // Changing into src first keeps the member names relative, such as docs/a.txt. EXPECT is
        // used because ASSERT cannot appear in a function that returns a value, so the path is
        // returned even when the command failed.
        EXPECT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && " + command + " '" + (scratch / name).string() + "' docs top.txt >/dev/null"), 0);
        return scratch / name;
    }

    // Each call builds its own ExtractionRun, so what carries over between runs is the interaction
    // and the files on disk. An empty list of items asks for the whole archive.
    RunOutcome run(const std::filesystem::path& archive, const std::vector<std::string>& items = {}, ExtractorSettings settings = {})
    {
        return ExtractionRun(interaction, std::move(settings)).run(archive, items);
    }
};

// A wrong password that gets past traditional ZIP encryption's one-byte check, found by
// trying: libarchive then fails on the member's data, not on the password.
std::optional<std::string> wrongPasswordPastTheCheck(const std::filesystem::path& archive)
{
    // With a check of one byte, about one wrong password in 256 gets through, so 20000 tries
    // practically cannot all miss. The limit still ends the loop, and the caller then gets an
    // empty optional.
    for (int attempt = 0; attempt < 20000; ++attempt) {
        const std::string candidate = "wrong" + std::to_string(attempt);
        // A reader goes through its input once and keeps the passphrases added to it, so each
        // candidate gets a new handle. The word struct is needed because the parameter named
        // archive hides the library's type.
        struct archive* handle = archive_read_new();
        archive_read_support_format_zip(handle);
        archive_read_add_passphrase(handle, candidate.c_str());
        bool pastTheCheck = false;
        struct archive_entry* entry = nullptr;
        if (archive_read_open_filename(handle, archive.c_str(), 65536) == ARCHIVE_OK) {
            while (archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
                // Folders hold no encrypted data. The first member that does decides about the
                // candidate, and the loop stops there.
                if (!archive_entry_is_data_encrypted(entry))
                    continue;
                char buffer[65536];
                const la_ssize_t count = archive_read_data(handle, buffer, sizeof buffer);
                const char* text = archive_error_string(handle);
                // The candidate is past the check if bytes came out or if the error is about
                // something other than the passphrase. Leaving out the first letter matches both
                // "Passphrase" and "passphrase".
                pastTheCheck = count >= 0 || !text || !std::strstr(text, "assphrase");
                break;
            }
        }
        // The error text belongs to the handle, so it has to be looked at before this call.
        archive_read_free(handle);
        if (pastTheCheck)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

TEST_F(ExtractRun, CancelledDestinationEndsSilently)
{
    // No archive is created at the path used below, so the outcome cancelled also shows that the
    // destination is settled before a missing archive is noticed.
    interaction.destination.reset();
    EXPECT_EQ(run(scratch / "whatever.zip", {"a"}), RunOutcome::cancelled);
    EXPECT_EQ(interaction.events, (std::vector<std::string>{"destination items"}));
}

TEST_F(ExtractRun, ArchivesWithoutEncryptionAskNothing)
{
    writeArchive(scratch / "plain.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("f", "x")});
    ZipBuilder zip;
    zip.add("f", "y", 8);
    zip.write(scratch / "plain.zip");
    EXPECT_EQ(run(scratch / "plain.tar.gz"), RunOutcome::completed);
    EXPECT_EQ(run(scratch / "plain.zip", {"f"}), RunOutcome::completed);
    EXPECT_EQ(interaction.count("password"), 0u);
    EXPECT_TRUE(interaction.reports.empty());
    // The whole tarball gets a folder named without either extension, while the item selected from
    // the ZIP lands directly in the destination.
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"f", "plain/", "plain/f"}));
}

TEST_F(ExtractRun, EncryptedZipAsksFirstThenAgainUntilThePasswordIsRight)
{
    for (const auto& archive : {make("crypto.zip", "zip -q -r -P secret"), make("aes.zip", "7zz a -bd -tzip -mem=AES256 -psecret")}) {
        if (archive.empty())
            GTEST_SKIP() << "zip or 7zz missing";
        for (bool whole : {true, false}) {
            ScratchFolder target;
            // Clears the events and reports of the previous pass, so the counts and the index
            // below refer to this run alone.
            interaction = {};
            interaction.destination = target.path();
            // All three answers are used up: the plain prompt takes the first, and two prompts
            // after a wrong password take the others, which gives the counts 1 and 2 below.
            interaction.passwords = {"", "nope", "secret"};
            const std::vector<std::string> items = whole ? std::vector<std::string>{} : std::vector<std::string>{"docs", "top.txt"};
            EXPECT_EQ(run(archive, items), RunOutcome::completed);
            EXPECT_EQ(interaction.count("password"), 1u);
            EXPECT_EQ(interaction.count("password wrong"), 2u);
            // Event 0 is the question for the destination. A progress window opened before the
            // prompt would take index 1 and fail this.
            EXPECT_EQ(interaction.events[1], "password") << "asked before anything is written";
            EXPECT_TRUE(interaction.reports.empty());
            const std::filesystem::path root = whole ? target.path() / archive.stem() : target.path();
            EXPECT_EQ(readFile(root / "docs/a.txt"), std::string(100000, 'a'));
            const std::string prefix = whole ? archive.stem().string() + "/" : "";
            std::vector<std::string> expected{prefix + "docs/", prefix + "docs/a.txt", prefix + "top.txt"};
            // A whole extraction also lists the folder made for it, such as "crypto/", which sorts
            // before its contents.
            if (whole)
                expected.insert(expected.begin(), prefix);
            // The exact list also catches a folder left by a failed attempt, since that would push
            // the next attempt to a numbered name.
            EXPECT_EQ(namesIn(target.path()), expected) << "wrong attempts leave nothing behind";
        }
    }
}

TEST_F(ExtractRun, CancelledPasswordPromptEndsWithoutAReport)
{
    const auto archive = make("crypto.zip", "zip -q -r -P secret");
    if (archive.empty())
        GTEST_SKIP() << "zip missing";
    // No password is scripted yet, so the first prompt already goes unanswered.
    EXPECT_EQ(run(archive), RunOutcome::passwordNotGiven);
    // One wrong answer is used up and the prompt that follows gets none, so the last recorded
    // event is the repeated question.
    interaction.passwords = {"wrong"};
    EXPECT_EQ(run(archive), RunOutcome::passwordNotGiven);
    EXPECT_EQ(interaction.events.back(), "password wrong");
    EXPECT_TRUE(interaction.reports.empty());
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractRun, AWrongPasswordThatPassesTheZipCheckIsAskedForAgain)
{
    const auto archive = make("crypto.zip", "zip -q -r -P secret");
    if (archive.empty())
        GTEST_SKIP() << "zip missing";
    const std::optional<std::string> lucky = wrongPasswordPastTheCheck(archive);
    // Must be an ASSERT because the optional is dereferenced below.
    ASSERT_TRUE(lucky) << "no password got past the check";
    for (bool whole : {true, false}) {
        ScratchFolder target;
        interaction = {};
        interaction.destination = target.path();
        interaction.passwords = {*lucky, "secret"};
        const std::vector<std::string> items = whole ? std::vector<std::string>{} : std::vector<std::string>{"docs"};
        EXPECT_EQ(run(archive, items), RunOutcome::completed) << whole;
        // The reader's error here speaks of bad data. It still has to lead to one more question,
        // not to a report of damage.
        EXPECT_EQ(interaction.count("password wrong"), 1u) << whole;
        EXPECT_TRUE(interaction.reports.empty()) << "no damage reported for a wrong password";
        EXPECT_EQ(readFile(target.path() / (whole ? "crypto/docs/a.txt" : "docs/a.txt")), std::string(100000, 'a'));
    }
}

TEST_F(ExtractRun, EncryptionTheProbeCannotSeeIsAskedForWhenTheWriterMeetsIt)
{
    // The content is of the same kind as crypto.zip, but the extension does not say ZIP. The zip
    // tool adds no suffix to a name that already has one, so the returned path is right.
    const auto archive = make("hidden.dat", "zip -q -r -P secret");
    if (archive.empty())
        GTEST_SKIP() << "zip missing";
    interaction.passwords = {"secret"};
    EXPECT_EQ(run(archive, {"top.txt"}), RunOutcome::completed);
    EXPECT_EQ(interaction.count("password"), 1u);
    EXPECT_EQ(readFile(dest / "top.txt"), "top");
}

TEST_F(ExtractRun, EncryptedSevenZipWithoutTheToolEndsInTheReportAfterOnePassword)
{
    const auto archive = make("enc.7z", "7zz a -bd -psecret");
    if (archive.empty())
        GTEST_SKIP() << "7zz missing";
    ExtractorSettings withoutTool;
    // Nothing exists at this path, so the run has no 7z tool even on a machine where 7zz is
    // installed, as it must be here to build the archive.
    withoutTool.sevenZipTool = scratch / "no-7zz";
    for (bool whole : {true, false}) {
        interaction.events.clear();
        interaction.reports.clear();
        // Two spare copies of the right password: a run that kept asking would find more answers,
        // and the count below would rise above 1.
        interaction.passwords = {"secret", "secret", "secret"};
        const RunOutcome outcome = run(archive, whole ? std::vector<std::string>{} : std::vector<std::string>{"docs"}, withoutTool);
        EXPECT_EQ(outcome, RunOutcome::failed);
        EXPECT_EQ(interaction.count("password") + interaction.count("password wrong"), 1u);
        ASSERT_EQ(interaction.reports.size(), 1u);
        // The right password was given: what fails is libarchive, which cannot decrypt 7z,
        // and nothing else is there to do it.
        EXPECT_EQ(interaction.reports[0].messageText, "Unsupported encryption");
        EXPECT_EQ(interaction.reports[0].informativeText,
                  "This archive\u2019s encryption is not supported, even with the right password.\nCould not extract \u201Cenc.7z\u201D.");
        EXPECT_TRUE(namesIn(dest).empty()) << "no partial file and no empty target";
    }
}

TEST_F(ExtractRun, ItemsThatAllNameNothingAreReportedOnceWhateverTheEngine)
{
    ZipBuilder zip;
    zip.add("docs/a.txt", "a", 8);
    zip.write(scratch / "some.zip");
    writeArchive(scratch / "some.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("docs/a.txt", "a")});
    for (const char* name : {"some.zip", "some.tar.gz"}) {
        interaction.reports.clear();
        EXPECT_EQ(run(scratch / name, {"nothing/here", "docs/b.txt"}), RunOutcome::failed) << name;
        ASSERT_EQ(interaction.reports.size(), 1u) << name;
        EXPECT_EQ(interaction.reports[0].messageText, "No such item in the archive");
        EXPECT_EQ(interaction.reports[0].informativeText, "Nothing in \u201C" + std::string(name) + "\u201D is named \u201Cnothing/here\u201D.");
        EXPECT_TRUE(namesIn(dest).empty()) << name;
        // One item that names something is enough: the others are passed over.
        interaction.reports.clear();
        EXPECT_EQ(run(scratch / name, {"nothing/here", "docs/a.txt"}), RunOutcome::completed) << name;
        EXPECT_TRUE(interaction.reports.empty()) << name;
        std::filesystem::remove_all(dest);
        std::filesystem::create_directories(dest);
    }
}

TEST_F(ExtractRun, FailuresAreReportedOnceWithTheProgressClosed)
{
    ZipBuilder zip;
    // One member can be extracted and the three given 12 cannot, hence the outcome partial and the
    // number 3 in the first report.
    zip.add("pack/ok", "ok", 0);
    zip.add("pack/a", "a", 12);
    zip.add("pack/b", "b", 12);
    zip.add("pack/c", "c", 12);
    zip.write(scratch / "pack.zip");
    EXPECT_EQ(run(scratch / "pack.zip", {"pack"}), RunOutcome::partial);
    EXPECT_EQ(run(scratch / "missing.zip"), RunOutcome::failed);
    ASSERT_EQ(interaction.reports.size(), 2u);
    EXPECT_EQ(interaction.reports[0].messageText, "3 files were not extracted: they are password-protected or use an unsupported compression method");
    EXPECT_EQ(interaction.reports[1].messageText, "The archive no longer exists at " + (scratch / "missing.zip").string());
    // Covers both runs, since the interaction is not reset between them.
    EXPECT_FALSE(interaction.reportBehindProgress);
    EXPECT_EQ(readFile(dest / "pack/ok"), "ok");
}
