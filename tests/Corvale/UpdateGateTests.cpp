/*
 * Runs a real UpdateGate against an HTTPS server on this machine, while its check interval and
 * time limits follow a clock the tests advance by hand. A typical test sets the server's answer,
 * builds a gate on that server's feed, starts it, and waits for the check to end before reading
 * the verdict, the callback count and the recorded requests. Fake time and real time must take
 * turns: an alarm has to be set before the clock is advanced past it, and the event loop then
 * needs real time to carry the request. The last two tests need neither server nor clock and call
 * static functions directly.
 */
#include "Corvale/UpdateGate.h"

#include "tests/Corvale/FakeClock.h"
#include "tests/Corvale/LocalHttpsServer.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace corvale {
namespace {

using test::FakeClock;
using test::LocalHttpsServer;
using Required = UpdateGate::Required;
using Release = UpdateGate::Release;

// Waits, on real time, for network traffic to arrive; the clocks of the gate never move
// unless the test moves them.
bool eventually(const std::function<bool()>& condition)
{
    // The condition is polled while events are processed, so it may run many times. A false result
    // after ten seconds makes the surrounding ASSERT_TRUE fail instead of hanging the test.
    return QTest::qWaitFor(condition, 10000);
}

// Lets the event loop carry whatever is in flight to its end, for "nothing happened" checks.
void settle()
{
    // This is real time, not the gate's: the fake clock stands still meanwhile, so no interval or
    // limit can run out here.
    QTest::qWait(150);
}

// The empty third field holds extra header lines; the cookie test needs one and builds its Answer
// itself, ending the line with \r\n.
LocalHttpsServer::Answer answer(const QByteArray& body, int status = 200)
{
    return LocalHttpsServer::Answer {status, body, {}};
}

BundleInfo bundle(const QString& build, const QString& feed)
{
    return BundleInfo(QStringLiteral("com.ostrevan.corvale"), build, QStringLiteral("1.0"), feed,
                      QStringLiteral("key"), QString());
}

// The minimum of 120 lies between the two releases, so build 119 is one short of it. In this raw
// literal \n stays a backslash and an n, which JSON decoding turns into a line break.
const QByteArray requiredDocument = R"({
    "latest": {"version": "1.4", "build": 131, "critical": true, "notes": "# Fixes\n- Crash on open"},
    "minimumBuild": 120,
    "download": "https://example.org/corvale/download",
    "releases": [
        {"version": "1.4", "build": 131, "critical": true, "notes": "# Fixes\n- Crash on open"},
        {"version": "1.3", "build": 119, "critical": false, "notes": "Older"}
    ]
})";

// The minimum of 100 leaves build 119 alone. The download key may be missing, since releases is
// the one key a document must have to decode.
const QByteArray relaxedDocument = R"({
    "latest": {"version": "1.5", "build": 140, "critical": false, "notes": ""},
    "minimumBuild": 100,
    "releases": []
})";

// The verdict a gate at build 119 must reach on requiredDocument. Release 1.3, whose build 119 is
// the running one, does not appear. Here \n is a real line break, as it is after decoding.
const Required requiredOn119 {
    QStringLiteral("1.4"), 131, 120,
    {Release {QStringLiteral("1.4"), 131, true, QStringLiteral("# Fixes\n- Crash on open")}},
    QUrl(QStringLiteral("https://example.org/corvale/download"))};

class UpdateGateServerTest : public ::testing::Test {
protected:
    // A gate on a feed of the local server, with its own clock, counting its callbacks.
    std::unique_ptr<UpdateGate> makeGate(const QString& build, const QString& feed = QString())
    {
        // Null and empty differ here: leaving the argument out gives a null string and so the
        // fixture server's feed, while an empty but non-null string, which the test of non-https
        // feeds passes, reaches the gate unchanged.
        auto gate = std::make_unique<UpdateGate>(bundle(build, feed.isNull() ? server.feed() : feed), clock);
        // The handler keeps a raw pointer because this local unique_ptr ends with the method while
        // the gate lives on with the caller. The comparison inside demands that required() already
        // gives the new verdict when the callback runs.
        gate->setOnRequired([this, gate = gate.get()](const Required& required) {
            ++callbacks;
            EXPECT_EQ(gate->required(), required);
        });
        return gate;
    }

    // True only if the callback runs inside waitForFirstCheck itself, as the flag is read straight
    // after the call with no event processing in between.
    bool firstCheckAnswered(UpdateGate& gate, std::chrono::milliseconds limit = 4s)
    {
        bool answered = false;
        gate.waitForFirstCheck(limit, &context, [&answered] { answered = true; });
        return answered;
    }

    // The check has ended, its time limit with it, and the next one waits its six hours.
    bool nextCheckScheduled() const
    {
        // Tests wait for this before advancing the clock by an interval. Advancing while a check
        // is still ending would use up the six hours before the alarm for them is set, and the
        // expected request would not come. A running check has its time limit pending too, which
        // the count of one rules out.
        return clock.pendingAlarms() == 1 && clock.nextDeadline() == clock.now() + UpdateGate::checkInterval;
    }

    // Some tests that loop declare a server of their own under this name, so that each round
    // counts requests from zero. They must then pass its feed to makeGate, which otherwise uses
    // this one.
    LocalHttpsServer server;
    FakeClock clock;
    // Owner given to waits and connections: a wait calls nothing once its context object is
    // destroyed.
    QObject context;
    // Adds up over every gate made in one test, so a loop that expects calls in some rounds has to
    // reset it.
    int callbacks = 0;
};

// Header lines after the request line, as (name, value) pairs in the order sent.
QList<std::pair<QByteArray, QByteArray>> headersOf(const QByteArray& head)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line. Splitting at \n leaves a \r on each line, which
    // trimmed() removes.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

TEST_F(UpdateGateServerTest, SendsOneGetWithTheBuildTheLanguageAndOurUserAgentOnly)
{
    struct Case {
        QLocale locale;
        const char* language;
    };
    // Italian gives "it" whatever the country; the other rows, German and the C locale among them,
    // give "en".
    for (const Case& row : {Case {QLocale(QLocale::Italian, QLocale::Italy), "it"},
                            Case {QLocale(QLocale::Italian, QLocale::Switzerland), "it"},
                            Case {QLocale(QLocale::German, QLocale::Germany), "en"},
                            Case {QLocale(QLocale::English, QLocale::UnitedStates), "en"},
                            Case {QLocale::c(), "en"}}) {
        SCOPED_TRACE(row.language);
        // The default locale belongs to the whole process, so it is set before the gate starts and
        // put back to the system's after the loop.
        QLocale::setDefault(row.locale);
        LocalHttpsServer server;
        server.setAnswer(answer(relaxedDocument));
        // The feed's own query and fragment are no part of the status address.
        auto gate = makeGate(QStringLiteral("119"), server.feed(QStringLiteral("/app/feed.xml?channel=beta#top")));
        gate->start();
        ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
        const QByteArray head = server.requests().front();
        // Matching up to the line break after HTTP/1.1 pins the end of the address as well: a
        // leftover channel=beta or a further parameter would fail.
        EXPECT_TRUE(head.startsWith("GET /app/status?build=119&lang=" + QByteArray(row.language) + " HTTP/1.1\r\n")) << head.toStdString();

        // Host, then our User-Agent, then only what the HTTP client itself says about the
        // connection and the encodings and languages it accepts: no cookie, credentials or
        // cache directive.
        const auto headers = headersOf(head);
        // Header names ignore case, so they are lowered before comparing; their order still
        // counts.
        QList<QByteArray> names;
        for (const auto& [name, value] : headers)
            names.append(name.toLower());
        EXPECT_EQ(names, (QList<QByteArray> {"host", "user-agent", "connection", "accept-encoding", "accept-language"}));
        // The comparison above does not stop the test when it fails, so this guards the two index
        // accesses below.
        ASSERT_GE(headers.size(), 2);
        EXPECT_EQ(headers[0].second, "127.0.0.1:" + QByteArray::number(server.port()));
        EXPECT_EQ(headers[1].second, "Corvale/119");
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(UpdateGateServerTest, KeepsNoCookieFromOneCheckToTheNext)
{
    server.setAnswer(LocalHttpsServer::Answer {200, relaxedDocument, "Set-Cookie: visit=1; Path=/\r\n"});
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    // The first check must have ended, cookie received and next alarm set, before the clock jumps
    // six hours.
    ASSERT_TRUE(eventually([&] { return firstCheckAnswered(*gate, 0ms); }));
    clock.advance(UpdateGate::checkInterval);
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));
    EXPECT_FALSE(server.requests()[1].toLower().contains("cookie")) << server.requests()[1].toStdString();
}

// One row of the table below. An empty expected means that the gate reaches no verdict and makes
// no callback.
struct VerdictCase {
    const char* name;
    const char* build;
    QByteArray document;
    std::optional<Required> expected;
};

TEST_F(UpdateGateServerTest, ReachesTheVerdictTheDocumentGivesForTheRunningBuild)
{
    // For build 119, release 118 drops out and the rest sort to 125, 125, 121. The two entries
    // with build 125 must keep their document order, so an unstable sort could break this row.
    const QByteArray sorting = R"({
        "latest": {"version": "1.6", "build": 125, "critical": false, "notes": ""},
        "minimumBuild": 121, "download": null,
        "releases": [
            {"version": "1.5", "build": 121, "critical": false, "notes": "a"},
            {"version": "1.6", "build": 125, "critical": true, "notes": "first 125"},
            {"version": "1.2", "build": 118, "critical": false, "notes": "old"},
            {"version": "1.6.125", "build": 125, "critical": false, "notes": "second 125"}
        ]})";
    const Required sorted {QStringLiteral("1.6"), 125, 121,
                           {Release {QStringLiteral("1.6"), 125, true, QStringLiteral("first 125")},
                            Release {QStringLiteral("1.6.125"), 125, false, QStringLiteral("second 125")},
                            Release {QStringLiteral("1.5"), 121, false, QStringLiteral("a")}},
                           std::nullopt};
    // Decoding accepts any string as download, so these three documents still give a verdict, only
    // without an address. The file: one is a complete URL and fails by its scheme alone.
    QByteArray notAURL = requiredDocument;
    notAURL.replace("https://example.org/corvale/download", "not a web address");
    QByteArray relative = requiredDocument;
    relative.replace("https://example.org/corvale/download", "corvale/download");
    QByteArray notTheWeb = requiredDocument;
    notTheWeb.replace("https://example.org/corvale/download", "file:///usr/bin/xterm");
    Required withoutDownload = requiredOn119;
    withoutDownload.download.reset();
    // Build 119 is still below the minimum of 120 here; without a latest release there is no
    // verdict all the same.
    QByteArray latestNull = requiredDocument;
    latestNull.replace(R"("latest": {"version": "1.4", "build": 131, "critical": true, "notes": "# Fixes\n- Crash on open"})",
                       R"("latest": null)");
    // A minimum of 200 would demand an update from build 119, but the missing releases key makes
    // decoding fail first.
    const QByteArray noReleases = R"({
        "latest": {"version": "1.4", "build": 131, "critical": true, "notes": ""},
        "minimumBuild": 200, "download": "https://example.org/d"})";
    // Lowers the minimum to the running build, so that the critical release 131 is the only thing
    // left that could ask for an update.
    QByteArray criticalOnly = requiredDocument;
    criticalOnly.replace(R"("minimumBuild": 120)", R"("minimumBuild": 119)");

    // The row "+121" also shows that a leading plus is read as a number: a build that does not
    // parse would send no request, and the count of one below would fail.
    const VerdictCase cases[] = {
        {"build below the minimum", "119", requiredDocument, requiredOn119},
        {"build at the minimum", "120", requiredDocument, std::nullopt},
        {"build above the minimum", "+121", requiredDocument, std::nullopt},
        {"critical releases decide nothing", "119", criticalOnly, std::nullopt},
        {"latest null", "119", latestNull, std::nullopt},
        {"no releases: the whole document is ignored", "119", noReleases, std::nullopt},
        {"releases sorted newest first, equal builds in document order", "119", sorting, sorted},
        {"a download that is no URL", "119", notAURL, withoutDownload},
        {"a relative download address", "119", relative, withoutDownload},
        {"a download address that is no web page", "119", notTheWeb, withoutDownload},
        {"a document that is no JSON", "119", "<html>Maintenance</html>", std::nullopt},
    };
    for (const VerdictCase& row : cases) {
        SCOPED_TRACE(row.name);
        LocalHttpsServer server;
        server.setAnswer(answer(row.document));
        callbacks = 0;
        auto gate = makeGate(QString::fromLatin1(row.build), server.feed());
        gate->start();
        // Waits for the end of the check and not just for the request, because the rows without a
        // verdict would pass trivially before the answer was read.
        ASSERT_TRUE(eventually([&] { return firstCheckAnswered(*gate, 0ms); }));
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(gate->required(), row.expected);
        EXPECT_EQ(callbacks, row.expected ? 1 : 0);
    }
}

TEST_F(UpdateGateServerTest, AnswersOtherThan200ChangeNothing)
{
    // The body would give build 119 a verdict under status 200, so only the status can be what
    // prevents it. 201 shows that other success codes do not count either.
    for (const int status : {304, 404, 500, 201}) {
        SCOPED_TRACE(status);
        LocalHttpsServer server;
        server.setAnswer(answer(requiredDocument, status));
        auto gate = makeGate(QStringLiteral("119"), server.feed());
        gate->start();
        ASSERT_TRUE(eventually([&] { return firstCheckAnswered(*gate, 0ms); }));
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_FALSE(gate->required());
        EXPECT_EQ(callbacks, 0);
    }
}

TEST_F(UpdateGateServerTest, ADocumentBeyondTheLimitIsNotRead)
{
    QByteArray huge = requiredDocument;
    // Spaces after the opening brace are valid JSON, so the document would still decode and demand
    // an update; its size alone, the limit plus the original length, keeps it from being used.
    huge.insert(huge.indexOf('{') + 1, QByteArray(UpdateGate::documentLimit, ' '));
    server.setAnswer(answer(huge));
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    ASSERT_TRUE(eventually([&] { return firstCheckAnswered(*gate, 0ms); }));
    EXPECT_FALSE(gate->required());
}

TEST_F(UpdateGateServerTest, BuildsThatAreNoWholeNumberAboveZeroNeverAsk)
{
    for (const char* build : {"1.0", "", "0", "-4", "97a"}) {
        SCOPED_TRACE(build);
        server.setAnswer(answer(requiredDocument));
        auto gate = makeGate(QString::fromLatin1(build));
        gate->start();
        EXPECT_TRUE(firstCheckAnswered(*gate));
        // Two whole intervals pass, to show that neither the start nor a later alarm leads to a
        // request.
        clock.advance(2 * UpdateGate::checkInterval);
        settle();
        // Counts connections and not requests, so that even one opened without sending anything
        // would be noticed.
        EXPECT_EQ(server.connections(), 0);
        EXPECT_FALSE(gate->required());
    }
}

TEST_F(UpdateGateServerTest, FeedsThatAreNotHttpsDisableTheGate)
{
    server.setAnswer(answer(requiredDocument));
    for (const QString& feed : {server.feed(QStringLiteral("/app/feed.xml"), QStringLiteral("http")),
                                server.feed(QStringLiteral("/app/feed.xml"), QStringLiteral("HTTPS")),
                                QStringLiteral(""), QStringLiteral("https://")}) {
        SCOPED_TRACE(feed.toStdString());
        auto gate = makeGate(QStringLiteral("119"), feed);
        EXPECT_FALSE(gate->statusAddress());
        gate->start();
        EXPECT_TRUE(firstCheckAnswered(*gate));
        // Checked after start(): a disabled gate leaves no alarm behind, neither a time limit nor
        // a next check.
        EXPECT_EQ(clock.pendingAlarms(), 0u);
        clock.advance(UpdateGate::checkInterval);
        settle();
        EXPECT_EQ(server.connections(), 0);
        EXPECT_FALSE(gate->required());
    }
}

TEST_F(UpdateGateServerTest, ChecksAgainEverySixHoursAndStartsOnce)
{
    server.setAnswer(answer(relaxedDocument));
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    // The second start must neither send a request nor set a second alarm, which would double the
    // counts below.
    gate->start();
    ASSERT_TRUE(eventually([&] { return firstCheckAnswered(*gate, 0ms); }));
    settle();
    EXPECT_EQ(server.requests().size(), 1);
    for (int round = 2; round <= 4; ++round) {
        // Stops one millisecond short of the interval to show that the check does not come early;
        // the single millisecond further down then sets it off. In round 2 the count must stay at
        // 1 here and then reach 2.
        clock.advance(UpdateGate::checkInterval - 1ms);
        settle();
        EXPECT_EQ(server.requests().size(), round - 1);
        clock.advance(1ms);
        ASSERT_TRUE(eventually([&] { return server.requests().size() == round; }));
        // The next six hours count from the end of this check, whose own time limit is gone
        // with it.
        ASSERT_TRUE(eventually([&] { return nextCheckScheduled(); }));
    }
}

TEST_F(UpdateGateServerTest, ALaterCheckNeverClearsOrReplacesTheVerdict)
{
    server.setAnswer(answer(requiredDocument));
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    ASSERT_TRUE(eventually([&] { return gate->required().has_value(); }));
    EXPECT_EQ(callbacks, 1);

    // Taken as a new verdict, this document would change the minimum from 120 to 150, so a
    // replaced verdict would show in the comparison below.
    QByteArray other = requiredDocument;
    other.replace(R"("minimumBuild": 120)", R"("minimumBuild": 150)");
    // One document that asks for nothing, one that asks for more and one that does not decode:
    // none may touch the first verdict.
    for (const QByteArray& document : {relaxedDocument, other, QByteArray("{}")}) {
        server.setAnswer(answer(document));
        const qsizetype before = server.requests().size();
        ASSERT_TRUE(eventually([&] { return nextCheckScheduled(); }));
        clock.advance(UpdateGate::checkInterval);
        ASSERT_TRUE(eventually([&] { return server.requests().size() == before + 1; }));
        settle();
        EXPECT_EQ(gate->required(), requiredOn119);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(UpdateGateServerTest, AServerThatNeverAnswersHoldsAWaitForItsLimitOnly)
{
    // With no answer set, the server holds the request open until answerHeld() is called.
    server.setAnswer(std::nullopt);
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));

    bool answered = false;
    gate->waitForFirstCheck(4s, &context, [&answered] { answered = true; });
    // 3999 ms and then 1 ms make up the wait's four seconds exactly. That is well below the
    // request's own limit, so the check itself is still running afterwards.
    clock.advance(3999ms);
    settle();
    EXPECT_FALSE(answered);
    clock.advance(1ms);
    // No settling before this line: the callback has to run within advance() itself.
    EXPECT_TRUE(answered);

    // The first check was not given up: a late answer still reaches a verdict, and later
    // waits return at once.
    server.answerHeld(answer(requiredDocument));
    ASSERT_TRUE(eventually([&] { return gate->required().has_value(); }));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(firstCheckAnswered(*gate));
}

TEST_F(UpdateGateServerTest, FifteenSecondsBoundTheWholeRequestNotTheSilenceBetweenBytes)
{
    // A byte now and then keeps any time-out between bytes from ever running out.
    server.setTrickle(40ms);
    server.setAnswer(answer(requiredDocument));
    auto gate = makeGate(QStringLiteral("119"));
    bool ended = false;
    // Uses the signal because it reports the end of the check itself, whereas a wait can also be
    // answered by its own limit.
    QObject::connect(gate.get(), &UpdateGate::firstCheckEnded, &context, [&ended] { ended = true; });
    gate->start();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    settle();
    // The clock has not moved since start(), so this leaves exactly one millisecond of the
    // request's time, whatever bytes have arrived by then.
    clock.advance(UpdateGate::requestTimeout - 1ms);
    settle();
    EXPECT_FALSE(ended) << "the answer is still coming";
    clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return ended; })) << "given up at its limit";
    EXPECT_FALSE(gate->required()) << "half a document decides nothing";
    ASSERT_TRUE(eventually([&] { return nextCheckScheduled(); })) << "the six-hourly checks go on";
}

TEST_F(UpdateGateServerTest, AWaitEndsWithTheFirstCheckAndNotAgainAtItsLimit)
{
    server.setAnswer(std::nullopt);
    auto gate = makeGate(QStringLiteral("119"));
    gate->start();
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    int answers = 0;
    gate->waitForFirstCheck(4s, &context, [&answers] { ++answers; });
    {
        // A wait whose owner is gone calls nothing.
        QObject shortLived;
        // The context dies at the end of this block, before the held answer is released, so both
        // the end of the check and the four-second limit find it gone.
        gate->waitForFirstCheck(4s, &shortLived, [] { ADD_FAILURE() << "called after its context was destroyed"; });
    }
    server.answerHeld(answer(relaxedDocument));
    ASSERT_TRUE(eventually([&] { return answers == 1; }));
    // Goes past the four-second limit of the wait already answered, yet stays far below six hours,
    // so no new check can interfere.
    clock.advance(10s);
    settle();
    EXPECT_EQ(answers, 1);
}

TEST(UpdateGateTest, TheStatusAddressIsTheFeedsFolderPlusStatus)
{
    // The last path segment is replaced by "status", and a trailing slash counts as part of that
    // segment: /app/ gives /status, not /app/status. Query and fragment fall away, port and
    // escapes stay. A null second value means the feed is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"https://updates.example.org/app/feed.xml", "https://updates.example.org/app/status"},
        {"https://updates.example.org:8443/a/b/feed.xml?x=1#f", "https://updates.example.org:8443/a/b/status"},
        {"https://updates.example.org/app/", "https://updates.example.org/status"},
        {"https://updates.example.org/feed.xml", "https://updates.example.org/status"},
        {"https://updates.example.org", "https://updates.example.org/status"},
        {"https://updates.example.org/my%20app/feed.xml", "https://updates.example.org/my%20app/status"},
        {"http://updates.example.org/app/feed.xml", nullptr},
        {"Https://updates.example.org/app/feed.xml", nullptr},
        {" https://updates.example.org/app/feed.xml", nullptr},
        {"https://", nullptr},
        {"https://exa mple.org/feed.xml", nullptr},
        {"", nullptr},
    };
    for (const auto& [feed, status] : cases) {
        const std::optional<QUrl> address = UpdateGate::statusAddressFor(QString::fromUtf8(feed));
        if (!status) {
            // The message is built only when the expectation fails, that is when there is an
            // address, so the dereference has a value to read.
            EXPECT_FALSE(address) << feed << " gave " << address->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(address) << feed;
        // The fully encoded form keeps %20 as it is, so the text can be compared character by
        // character.
        EXPECT_EQ(address->toString(QUrl::FullyEncoded).toStdString(), status) << feed;
    }
}

TEST(UpdateGateTest, DecodingIsStrictAboutKeysAndTypes)
{
    const char* const entry = R"({"version": "1.4", "build": 131, "critical": false, "notes": ""})";
    // Adds the given fields to an otherwise valid document with one release, so a row built this
    // way can fail only through its own fields.
    const auto document = [entry](const QByteArray& fields) {
        return "{" + fields + ", \"releases\": [" + QByteArray(entry) + "]}";
    };
    // Latest, minimumBuild and download may be missing or null, releases may not; unknown keys are
    // ignored, and one wrong type spoils the whole document. Among the numbers, 1.2e2 is 120 and
    // passes, 1e-2 is 0.01 and fails, and 92233720368547758070 lies beyond the 64-bit maximum of
    // 9223372036854775807.
    const std::pair<QByteArray, bool> cases[] = {
        {R"({"releases": []})", true},
        {document(R"("latest": null, "minimumBuild": null, "download": null)"), true},
        {document(R"("latest": )" + QByteArray(entry) + R"(, "minimumBuild": -3, "download": "x")"), true},
        {document(R"("extra": [1, 2], "minimumBuild": 120)"), true},
        {R"({"minimumBuild": 120})", false},
        {R"({"releases": null})", false},
        {R"({"releases": {}})", false},
        {document(R"("minimumBuild": "120")"), false},
        // A whole number is whole however it is written; a fraction is not.
        {document(R"("minimumBuild": 120.0)"), true},
        {document(R"("minimumBuild": 1.2e2)"), true},
        {document(R"("minimumBuild": 120.5)"), false},
        {document(R"("minimumBuild": 1e-2)"), false},
        {document(R"("minimumBuild": 92233720368547758070)"), false},
        {document(R"("minimumBuild": true)"), false},
        {document(R"("download": 7)"), false},
        {document(R"("latest": "1.4")"), false},
        {document(R"("latest": {"version": "1.4", "build": 131, "critical": false})"), false},
        {R"({"releases": [{"version": "1.4", "build": "131", "critical": false, "notes": ""}]})", false},
        {R"({"releases": [{"version": "1.4", "build": 131.25, "critical": false, "notes": ""}]})", false},
        {R"({"releases": [{"version": 1.4, "build": 131, "critical": false, "notes": ""}]})", false},
        {R"({"releases": [{"version": "1.4", "build": 131, "critical": 0, "notes": ""}]})", false},
        {R"({"releases": [{"version": "1.4", "build": 131, "critical": null, "notes": ""}]})", false},
        {R"({"releases": [{"version": "1.4", "build": 131, "critical": false, "notes": null}]})", false},
        {R"({"releases": [7]})", false},
        {R"([{"releases": []}])", false},
        {R"({"releases": []} trailing)", false},
        {"", false},
    };
    for (const auto& [json, decodes] : cases)
        EXPECT_EQ(UpdateGate::Status::decode(json).has_value(), decodes) << json.toStdString();

    // The table shows only whether a document decodes; this one checks the values too. A negative
    // minimum is kept as it stands, and an absent download stays empty.
    const std::optional<UpdateGate::Status> status =
        UpdateGate::Status::decode(document(R"("latest": )" + QByteArray(entry) + R"(, "minimumBuild": -3)"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->minimumBuild, -3);
    ASSERT_TRUE(status->latest);
    EXPECT_EQ(status->latest->build, 131);
    EXPECT_FALSE(status->download);
}

}  // namespace
}  // namespace corvale
