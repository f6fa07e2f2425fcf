/*
 * Builds small ZIP archives in scratch folders, writes them out again and compares the names,
 * contents, dates and skip counts on disk with the expected ones. The usual path runs from
 * ZipBuilder to a file, through ZipWriter::writeItems, to a listing or snapshot of the target
 * folder. The rule tested hardest is that several threads leave the same tree as one thread
 * working in order, also when a member fails. OrderedTaskPool is tested separately for reporting
 * the failure that is first in order, and Extractor for further compression methods. The program's
 * thread count is shared state, so the test that changes it also resets it.
 */
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "Extraction/OrderedTaskPool.h"
#include "Extraction/ZipEntryWriter.h"
#include "Extraction/ZipWriter.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/Extraction/ScriptedInteraction.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/stat.h>

using namespace corvale;
using namespace corvale::test;

namespace {

std::string text(std::size_t size, unsigned seed)
{
    std::string out;
    while (out.size() < size)
        out += "line " + std::to_string(seed++ * 2654435761u % 100000) + " of sample text\n";
    // The loop stops at the first whole line that reaches the size, so the surplus is cut off
    // here, often in the middle of a line.
    out.resize(size);
    return out;
}

// Uses lstat, so for a symbolic link the date is that of the link itself. The path must exist; the
// result is in whole seconds.
std::int64_t mtimeOf(const std::filesystem::path& path)
{
    struct stat info;
    ::lstat(path.c_str(), &info);
    return info.st_mtime;
}

// Takes the expected date from the directory reader, not from a fixed number, so the tests hold
// whatever way DOS dates are turned into seconds. The path must match the entry exactly, including
// the slash at the end of a folder. An unknown path records a failure and returns 0, and the test
// goes on.
std::int64_t entryTime(const std::filesystem::path& zip, const std::string& path)
{
    for (const ArchiveEntry& entry : readZipDirectory(zip))
        if (entry.path == path)
            return entry.modified.value().secondsSinceEpoch();
    ADD_FAILURE() << "no entry " << path;
    return 0;
}

// Nothing but what the writer meant to leave: no temporary files anywhere below.
void expectNoLeftovers(const std::filesystem::path& folder)
{
    for (const std::string& name : namesIn(folder))
        EXPECT_EQ(name.find(".corvale-"), std::string::npos) << name;
}

// The scratch folder is declared first because the two paths after it are built from it, and
// members are initialised in that order. The target folder exists before each test body, while the
// archive is only a path until the test writes it.
struct ExtractZipWriter : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path zip = scratch / "in.zip";
    std::filesystem::path out = scratch / "out";
    void SetUp() override { std::filesystem::create_directory(out); }
};

}  // namespace

TEST_F(ExtractZipWriter, WritesSelectedFoldersAndFilesWithTheirDates)
{
    ZipBuilder builder;
    builder.addDirectory("docs/").dosDate = dosDateWord(2020, 5, 6);
    builder.add("docs/readme.txt", "read me", 8).dosDate = dosDateWord(2021, 1, 2);
    // No entry names docs/sub/ itself, so the writer has to make that folder for this file.
    builder.add("docs/sub/deep.txt", text(700000, 1), 8).dosTime = dosTimeWord(10, 20, 30);
    builder.add("docs/empty.txt", "", 0);
    builder.write(zip);

    ZipWriter writer(zip, 4);
    // An item lands under its last name, so readme.txt appears twice: inside docs and at the top
    // level. The four names that match no entry, the empty one and the slash among them, neither
    // fail nor count as skipped.
    EXPECT_EQ(writer.writeItems({"docs", "docs/readme.txt", "docs/nothing", "missing", "", "/"}, out), 0);

    const FolderSnapshot snapshot = snapshotOf(out);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"docs/", "docs/empty.txt", "docs/readme.txt", "docs/sub/", "docs/sub/deep.txt", "readme.txt"}));
    EXPECT_EQ(snapshot.at("docs/sub/deep.txt").content, text(700000, 1));
    EXPECT_EQ(snapshot.at("readme.txt").content, "read me");
    EXPECT_EQ(snapshot.at("docs/empty.txt").content, "");
    EXPECT_EQ(mtimeOf(out / "docs"), entryTime(zip, "docs/"));
    EXPECT_EQ(mtimeOf(out / "readme.txt"), entryTime(zip, "docs/readme.txt"));
    EXPECT_EQ(mtimeOf(out / "docs/sub/deep.txt"), entryTime(zip, "docs/sub/deep.txt"));
}

TEST_F(ExtractZipWriter, TopLevelNamesNeverReplaceWhatIsThere)
{
    ZipBuilder builder;
    builder.add("docs/a.txt", "new", 8);
    builder.add("a.txt", "new top", 0);
    builder.write(zip);
    std::filesystem::create_directory(out / "docs");
    writeFile(out / "docs" / "a.txt", "mine");
    writeFile(out / "a.txt", "mine too");

    // The same name twice in one run gets two numbers, even while the files are in flight.
    ZipWriter writer(zip, 8);
    // Numbers are given in the order of the items. The folder docs is taken, so it becomes "docs
    // 2"; the three files that want the name a.txt become "a 2.txt", "a 3.txt" and "a 4.txt". The
    // second of them comes from docs/a.txt, which is why "a 3.txt" holds "new" and not "new top".
    EXPECT_EQ(writer.writeItems({"docs", "a.txt", "docs/a.txt", "a.txt"}, out), 0);
    EXPECT_EQ(readFile(out / "docs" / "a.txt"), "mine");
    EXPECT_EQ(readFile(out / "a.txt"), "mine too");
    EXPECT_EQ(readFile(out / "docs 2" / "a.txt"), "new");
    EXPECT_EQ(readFile(out / "a 2.txt"), "new top");
    EXPECT_EQ(readFile(out / "a 3.txt"), "new");
    EXPECT_EQ(readFile(out / "a 4.txt"), "new top");
}

TEST_F(ExtractZipWriter, LeavesOutWhatItCannotWriteAndCountsIt)
{
    ZipBuilder builder;
    builder.add("pack/ok.txt", "fine", 8);
    builder.add("pack/bzip2.bin", "pretend", 12);
    builder.add("pack/link", "ok.txt", 0).unixMode(0120777);
    // Bit 0 of a ZIP entry's flags marks it as encrypted.
    builder.add("pack/secret.txt", "scrambled", 0).flags = 1;
    builder.add("pack/__MACOSX/x", "", 0);
    builder.write(zip);
    for (unsigned threads : {1u, 6u}) {
        ScratchFolder target;
        // The three skipped are the bzip2 member, the symbolic link and the encrypted file.
        // Selected items are limited to stored and deflated data, so method 12 is left out before
        // its contents matter.
        EXPECT_EQ(ZipWriter(zip, threads).writeItems({"pack"}, target.path()), 3) << threads;
        EXPECT_EQ(namesIn(target.path()), (std::vector<std::string>{"pack/", "pack/__MACOSX/", "pack/__MACOSX/x", "pack/ok.txt"}));
    }
}

TEST_F(ExtractZipWriter, ADamagedMemberStopsTheWriteAndLeavesNothingOfItself)
{
    ZipBuilder builder;
    for (int i = 0; i < 120; ++i) {
        // Counting from 1000 keeps the numbers equally wide, so the names sort in the order of the
        // members.
        ZipMember& member = builder.add("set/f" + std::to_string(1000 + i) + ".txt", text(3000 + 97 * i, i), 8);
        // With two damaged members, a parallel run may meet number 90 before number 40. The tree
        // must still be the one that stopping at 40 leaves.
        if (i == 40 || i == 90)
            member.payload = std::string(200, '\xFF');  // not DEFLATE data
    }
    builder.addDirectory("later/");
    builder.add("later/x.txt", "x", 0);
    builder.write(zip);

    FolderSnapshot sequential;
    // One thread has to come first: its tree is kept as the reference for the runs with 3 and 12
    // threads.
    for (unsigned threads : {1u, 3u, 12u}) {
        ScratchFolder target;
        try {
            ZipWriter(zip, threads).writeItems({"set", "later"}, target.path());
            ADD_FAILURE() << "no failure with " << threads << " threads";
        } catch (const ZipEntryError& error) {
            EXPECT_EQ(error.code(), ZipEntryError::Code::damaged);
        }
        const FolderSnapshot snapshot = snapshotOf(target.path(), false);
        // Members 0 to 39 come before the failure, so they must be complete even if another thread
        // fails while they are still being written. Those from 41 on are checked by the comparison
        // with the one-thread tree.
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(snapshot.at("set/f" + std::to_string(1000 + i) + ".txt").content, text(3000 + 97 * i, i)) << i;
        EXPECT_FALSE(snapshot.contains("set/f1040.txt"));
        EXPECT_FALSE(snapshot.contains("set/f1090.txt"));
        EXPECT_FALSE(snapshot.contains("later"));
        expectNoLeftovers(target.path());
        if (threads == 1)
            sequential = snapshot;
        // Written in parallel, the disk ends as written one after another.
        EXPECT_EQ(snapshot, sequential);
    }
}

TEST_F(ExtractZipWriter, NothingAfterAFailedMemberIsLeftWhateverTheThreadsFinished)
{
    // The first member fails late, once most of it is decoded; meanwhile other threads are
    // done with the forty small files after it, which written in order would never exist.
    std::string big;
    // Reaching 6,000,000 bytes takes about 215,000 lines, so the product stays near 1.7 billion
    // and fits a 32-bit int. A much larger member would need a wider type here.
    for (int i = 0; big.size() < 6000000; ++i)
        big += "line " + std::to_string(i * 7919 % 100003) + " of a long member\n";
    ZipBuilder builder;
    builder.addDirectory("docs/");
    ZipMember& first = builder.add("docs/big.txt", big, 8);
    // The entry claims only nine tenths of its deflated length, so the decoder runs out of input
    // before the end of the stream, after most of the text has come out. Damage at the start would
    // fail too soon for the other threads to get ahead.
    first.compressedSizeField = static_cast<std::uint32_t>(deflateRaw(big).size() * 9 / 10);
    for (int i = 0; i < 40; ++i)
        builder.add("docs/small" + std::to_string(i) + ".txt", "small " + std::to_string(i), 0);
    builder.addDirectory("docs/sub/");
    builder.add("docs/sub/x.txt", "x", 0);
    builder.write(zip);
    for (unsigned threads : {1u, 12u}) {
        ScratchFolder target;
        EXPECT_THROW(ZipWriter(zip, threads).writeItems({"docs"}, target.path()), ZipEntryError) << threads;
        // The docs folder stays because its entry precedes the failed member. The small files and
        // docs/sub/ come after it, so they must be gone.
        EXPECT_EQ(namesIn(target.path()), (std::vector<std::string>{"docs/"})) << threads << " threads";
        expectNoLeftovers(target.path());
    }
}

TEST_F(ExtractZipWriter, ReadsAnArchiveWithBytesInFrontOfIt)
{
    // A self-extracting stub before an archive that was written without it.
    ZipBuilder builder;
    builder.add("docs/a.txt", "alpha", 8);
    builder.add("b.txt", "beta", 0);
    // The offsets in the archive count from its own first byte, so each is 4096 lower than the
    // real position in this file. The reader has to find that shift before it can reach a member.
    writeFile(zip, std::string(4096, '\x7F') + builder.build());
    EXPECT_EQ(ZipWriter(zip, 2).writeItems({"docs", "b.txt"}, out), 0);
    EXPECT_EQ(readFile(out / "docs/a.txt"), "alpha");
    EXPECT_EQ(readFile(out / "b.txt"), "beta");
}

// Creating anything in a folder changes that folder's date, so folder dates last only if they are
// set after the final write below them. Folders are dated 2019 and files 2018, so a date taken
// from the wrong entry would show as well.
TEST_F(ExtractZipWriter, FolderDatesSurviveTheFilesWrittenIntoThem)
{
    ZipBuilder builder;
    for (const char* folder : {"a/", "a/b/", "a/b/c/"})
        builder.addDirectory(folder).dosDate = dosDateWord(2019, 3, 4);
    for (int i = 0; i < 30; ++i)
        builder.add("a/b/c/f" + std::to_string(i), text(5000, i), 8).dosDate = dosDateWord(2018, 1, 1);
    builder.write(zip);
    ASSERT_EQ(ZipWriter(zip, 8).writeItems({"a"}, out), 0);
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(mtimeOf(out / folder), entryTime(zip, std::string(folder) + "/")) << folder;
}

TEST_F(ExtractZipWriter, HostileNamesStayInsideTheTarget)
{
    ZipBuilder builder;
    builder.add("../escape.txt", "1", 0);
    builder.add("/absolute.txt", "2", 0);
    builder.add("inside/..\\..\\..\\backslash.txt", "3", 0);
    builder.add("inside/./../../dots.txt", "4", 0);
    builder.add("inside/link", "/etc", 0).unixMode(0120777);
    builder.add("inside/link/passwd", "5", 0);
    builder.write(zip);
    // The target sits one level down and the listing is taken from the sandbox, so a file that
    // climbed out by one step would appear in it.
    const std::filesystem::path sandbox = scratch / "sandbox";
    const std::filesystem::path target = sandbox / "target";
    std::filesystem::create_directories(target);

    // Selects each top-level name of the tree built from the directory, so the whole archive goes
    // through writeItems.
    NodeRef root = buildTree(readZipDirectory(zip));
    std::vector<std::string> items;
    for (const ArchiveNode* child : root->children())
        items.push_back(std::string(child->name()));
    // ".." never climbs; the link is left out, and what the archive put under it with it.
    EXPECT_EQ(ZipWriter(zip, 2).writeItems(items, target), 1);
    // Both slashes and backslashes separate names, and "..", "." and a leading slash are dropped:
    // "inside/./../../dots.txt" becomes inside/dots.txt. The skip count is 1 because only the link
    // is counted, not the passwd entry below it.
    EXPECT_EQ(namesIn(sandbox), (std::vector<std::string>{"target/", "target/absolute.txt", "target/escape.txt", "target/inside/",
                                                          "target/inside/backslash.txt", "target/inside/dots.txt"}));
}

TEST_F(ExtractZipWriter, WriteZipEntryRefusesWhatItCannotWriteAndFailsCleanly)
{
    ZipBuilder builder;
    builder.add("ok.txt", "data", 8);
    builder.add("bad.txt", "data", 8).payload = std::string(64, '\xFF');
    builder.write(zip);
    const std::vector<ArchiveEntry> entries = readZipDirectory(zip);

    // The three copies keep the good data of ok.txt and change one field each, so a refusal can
    // only come from that field.
    ArchiveEntry encrypted = entries[0];
    encrypted.isEncrypted = true;
    ArchiveEntry link = entries[0];
    link.isSymlink = true;
    ArchiveEntry wavpack = entries[0];
    wavpack.method = 97;
    for (const ArchiveEntry& entry : {encrypted, link, wavpack}) {
        try {
            writeZipEntry(entry, zip, out / "x");
            ADD_FAILURE();
        } catch (const ZipEntryError& error) {
            EXPECT_EQ(error.code(), ZipEntryError::Code::unsupported);
        }
    }
    EXPECT_THROW(writeZipEntry(entries[1], zip, out / "bad.txt"), ZipEntryError);
    EXPECT_THROW(writeZipEntry(entries[0], zip, out / "no-such-folder" / "ok.txt"), std::system_error);
    // After five failed calls the folder is still empty, so neither a partial file nor a temporary
    // one remains.
    EXPECT_TRUE(namesIn(out).empty());

    // The old contents are longer than the new four bytes, so writing over them without cutting
    // the file would leave a visible tail.
    writeFile(out / "ok.txt", "old contents that are longer");
    writeZipEntry(entries[0], zip, out / "ok.txt");
    EXPECT_EQ(readFile(out / "ok.txt"), "data");
    // Without the last argument an existing file is replaced, as just shown; with keep the same
    // call is an error.
    EXPECT_THROW(writeZipEntry(entries[0], zip, out / "ok.txt", OutputFile::Existing::keep), std::system_error);
}

TEST_F(ExtractZipWriter, ReadOnlyDestinationGivesAFileErrorAndWritesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    ZipBuilder builder;
    builder.add("a.txt", "data", 0);
    builder.write(zip);
    // Reading and searching stay allowed and only writing is taken away, so creating a file is
    // what fails. Root is not held back by these bits, hence the skip above.
    std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
        ZipWriter(zip, 2).writeItems({"a.txt"}, out);
        ADD_FAILURE();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::permission_denied);
    }
    std::filesystem::permissions(out, std::filesystem::perms::owner_all);
    EXPECT_TRUE(namesIn(out).empty());
}

TEST(ExtractOrderedTaskPool, ReportsTheLowestNumberedFailureAndStartsNothingAfterIt)
{
    // At least two threads are needed: task 3 occupies one until task 5 has run on another, so a
    // single thread would wait for ever.
    OrderedTaskPool pool(4);
    std::promise<void> laterFailed;
    std::shared_future<void> laterFailedSeen = laterFailed.get_future().share();
    std::atomic<int> ranAfterFailure{0};
    // Task 3 fails only after task 5 has failed, so the first failure in time is not the
    // first in order.
    pool.submit(1, [] {});
    pool.submit(3, [laterFailedSeen] {
        laterFailedSeen.wait();
        throw std::runtime_error("three");
    });
    pool.submit(5, [&] {
        laterFailed.set_value();
        throw std::runtime_error("five");
    });
    // Waits until a failure is recorded, whether from task 3 or task 5. The tasks submitted next
    // are numbered from 6, after both, so none of them may run.
    while (!pool.failed())
        std::this_thread::yield();
    for (std::uint64_t i = 6; i < 40; ++i)
        pool.submit(i, [&] { ++ranAfterFailure; });
    // The tasks refer to locals that are declared after the pool and so destroyed before it;
    // finish() has to come before the end of the scope.
    const auto failure = pool.finish();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->index, 3u);
    try {
        std::rethrow_exception(failure->error);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "three");
    }
    EXPECT_EQ(ranAfterFailure, 0);
}

TEST(ExtractOrderedTaskPool, RunsEverythingWhenNothingFails)
{
    for (unsigned threads : {1u, 5u}) {
        std::atomic<int> ran{0};
        OrderedTaskPool pool(threads);
        // Each run starts at index 0, and the counter is read only after finish(), when all 500
        // tasks must be done.
        for (std::uint64_t i = 0; i < 500; ++i)
            pool.submit(i, [&] { ++ran; });
        EXPECT_FALSE(pool.finish());
        EXPECT_EQ(ran, 500);
    }
}

namespace {

// Linux lists one entry per thread of the process in this folder, so counting the entries counts
// the threads.
std::size_t threadsOfThisProcess()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

}  // namespace

// The writer's own default follows the one count every parallel step of the program uses
// (CORVALE_THREADS, at most 16 otherwise), not the machine's processors: one thread writes
// inline, with no threads of its own.
TEST_F(ExtractZipWriter, TakesItsDefaultThreadCountFromTheProgramsCount)
{
    ZipBuilder builder;
    builder.add("a.txt", "alpha", 8);
    builder.write(zip);
    struct Row {
        std::size_t count;
        std::size_t extraThreads;
    };
    for (const Row row : {Row{1, 0}, Row{3, 3}, Row{7, 7}}) {
        SCOPED_TRACE(row.count);
        setParallelThreadCount(row.count);
        // Counted after the setting changes and before the writer exists, so the difference is the
        // writer's own threads. The inner block destroys the writer before the next row counts
        // again.
        const std::size_t before = threadsOfThisProcess();
        {
            // A count of 0 asks for the program's setting. The threads are counted straight after
            // construction, so the writer must start them there and not at the first write.
            ZipWriter writer(zip, 0);
            EXPECT_EQ(threadsOfThisProcess() - before, row.extraThreads);
            ScratchFolder target;
            EXPECT_EQ(writer.writeItems({"a.txt"}, target.path()), 0);
            EXPECT_EQ(readFile(target / "a.txt"), "alpha");
        }
        // Puts the default back, since the setting would otherwise carry over to later tests in
        // the same process.
        setParallelThreadCount(0);
    }
}

namespace {

// `data` through a command-line compressor, as the member of that method stores it.
std::string compressedBy(const std::string& command, const std::string& data, const std::filesystem::path& scratch)
{
    // Each call reuses the same two file names, so calls with one scratch folder must follow one
    // another, as they do in the braced list below.
    writeFile(scratch / "plain", data);
    EXPECT_EQ(runCommand(command + " < '" + (scratch / "plain").string() + "' > '" + (scratch / "packed").string() + "'"), 0) << command;
    return readFile(scratch / "packed");
}

// ZIP's LZMA: version 9.20, the properties' length, then the .lzma file without its size.
std::string zipLzma(const std::string& alone) { return std::string("\x09\x14\x05\x00", 4) + alone.substr(0, 5) + alone.substr(13); }

}  // namespace

// Members of the methods bsdtar also decodes come out of a whole archive as their bytes; a
// damaged one is damage; selected items keep to stored and deflated, and count the rest.
TEST(ExtractZipWriterMethods, AWholeArchiveDecodesBzip2LzmaZstandardAndXz)
{
    for (const char* tool : {"bzip2", "xz", "zstd"})
        if (!toolAvailable(tool))
            GTEST_SKIP() << tool << " missing";
    ScratchFolder scratch;
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += "line " + std::to_string(i * 31 % 977) + " of a member\n";
    // The first number is the ZIP method and the second its packed bytes. Method 14 needs
    // reshaping: a .lzma file starts with 5 bytes of properties and 8 of size, and ZIP keeps the
    // first five, drops the eight and puts its own 4-byte header in front.
    const std::vector<std::pair<std::uint16_t, std::string>> methods = {
        {12, compressedBy("bzip2 -c", lines, scratch.path())},
        {14, zipLzma(compressedBy("xz --format=lzma -c", lines, scratch.path()))},
        {93, compressedBy("zstd -q -c", lines, scratch.path())},
        {95, compressedBy("xz -c", lines, scratch.path())},
    };
    ZipBuilder builder;
    for (const auto& [method, packed] : methods) {
        ZipMember& member = builder.add("m" + std::to_string(method) + ".txt", lines, method);
        // Replaces the stored bytes with the tool's output, while the builder was given the plain
        // text as the contents.
        member.payload = packed;
    }
    const std::filesystem::path zip = builder.write(scratch / "methods.zip");
    ScriptedInteraction interaction;
    // The output goes into a folder named after the archive: methods.zip gives "methods".
    Extractor(interaction).extractArchive(zip, scratch.path(), std::nullopt);
    for (const auto& [method, packed] : methods)
        EXPECT_EQ(readFile(scratch / "methods" / ("m" + std::to_string(method) + ".txt")), lines) << "method " << method;

    std::filesystem::create_directories(scratch / "items");
    try {
        Extractor(interaction).extractItems({"m12.txt", "m14.txt", "m93.txt", "m95.txt"}, zip, scratch / "items", std::nullopt);
        ADD_FAILURE() << "no partial result";
    } catch (const ExtractorError& error) {
        // None of the four is stored or deflated, so all are skipped, and the count arrives in the
        // exception.
        EXPECT_EQ(error.skipped(), 4);
    }

    for (const auto& [method, packed] : methods) {
        SCOPED_TRACE(method);
        ZipBuilder damaged;
        ZipMember& member = damaged.add("bad.txt", lines, method);
        // One bit in the middle is then flipped. The length stays the same, so the archive can
        // still be listed and the damage shows only when the member is decoded.
        member.payload = packed;
        (*member.payload)[member.payload->size() / 2] ^= 0x10;
        const std::filesystem::path bad = damaged.write(scratch / ("bad" + std::to_string(method) + ".zip"));
        EXPECT_THROW(Extractor(interaction).extractArchive(bad, scratch / "items", std::nullopt), ZipEntryError);
        // The folder named after the archive must be gone too, not just the bad file in it.
        EXPECT_FALSE(std::filesystem::exists(scratch / "items" / ("bad" + std::to_string(method))));
    }
}
