// Rules of the service that need no sockets: timetable and issues, password
// hashes, stamps, the answers of the web API and of the data service.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "service/Credentials.h"
#include "service/DataSession.h"
#include "service/DrawIntake.h"
#include "service/DrawSource.h"
#include "service/Stamps.h"
#include "service/Store.h"
#include "history/Timetable.h"
#include "service/WebApi.h"

#include <gtest/gtest.h>
#include <nettle/pbkdf2.h>

#include <chrono>
#include <filesystem>
#include <sstream>

using namespace cf::service;
namespace fs = std::filesystem;

namespace {

// Local seconds of a wall-clock time.
std::int64_t at(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    using namespace std::chrono;
    // The date is counted in days from 1970-01-01 with no time zone applied, so the result is the
    // wall-clock time read as if it were UTC. For example, at(1970, 1, 2, 0, 0) gives 1 * 86400 =
    // 86400, and at(1970, 1, 1, 1, 2, 3) gives 3600 + 120 + 3 = 3723.
    const auto dayNo = sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
    return dayNo * 86400 + hh * 3600 + mm * 60 + ss;
}

// Gives every test its own empty directory and a Store file inside it. The directory name joins
// the process id and the test's name, so two runs of the binary, or two tests, never open the same
// database.
class TempDb : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cf-service-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same name may have left, so each test starts
        // from an empty store.
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = std::make_unique<Store>((dir / "s.db").string());
    }
    void TearDown() override {
        // The Store is destroyed before its directory is removed, so its file is no longer in use
        // when it is deleted.
        store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<Store> store;
};

}  // namespace

// ------------------------------------------------------------ credentials

TEST(Credentials, SaltedHashVerifies) {
    // The same password and iteration count, hashed twice, must give different texts. That is only
    // possible if hashPassword mixes in a fresh salt on each call.
    const std::string h1 = hashPassword("secret99", 1000);
    const std::string h2 = hashPassword("secret99", 1000);
    EXPECT_NE(h1, h2);  // salted
    EXPECT_EQ(h1.find("secret99"), std::string::npos);
    EXPECT_TRUE(verifyPassword("secret99", h1));
    EXPECT_FALSE(verifyPassword("secret98", h1));
    // A stored value that is not in hash form fails, rather than being compared with the password
    // as plain text.
    EXPECT_FALSE(verifyPassword("secret99", "secret99"));
    // Shaped like a hash but with "x" as the iteration count, so it must be refused, not read as
    // zero rounds.
    EXPECT_FALSE(verifyPassword("secret99", "pbkdf2-sha256$x$00$00"));
}

TEST(Credentials, Pbkdf2MatchesTheStandardsVectorsAndNettle) {
    // Turns the 32 output bytes into 64 lowercase hex digits, high nibble first. For example, 0x5a
    // becomes "5a".
    const auto hex = [](const std::uint8_t (&b)[32]) {
        std::string s;
        for (std::uint8_t v : b) s += "0123456789abcdef"[v >> 4], s += "0123456789abcdef"[v & 15];
        return s;
    };
    std::uint8_t out[32];
    // RFC 7914, section 11 (the first 32 bytes of each).
    pbkdf2Sha256("passwd", reinterpret_cast<const std::uint8_t*>("salt"), 4, 1, out);
    EXPECT_EQ(hex(out), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    pbkdf2Sha256("Password", reinterpret_cast<const std::uint8_t*>("NaCl"), 4, 80000, out);
    EXPECT_EQ(hex(out), "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
    // A key longer than a block is hashed first, as HMAC does.
    const std::string longKey(100, 'k');
    // The 100-byte key is longer than SHA-256's 64-byte block, so HMAC must hash the key first.
    // The results are compared with nettle's pbkdf2_hmac_sha256. Two and three iterations check
    // the repeated XOR of later rounds, and 1000 checks a longer run.
    for (unsigned iterations : {2u, 3u, 1000u}) {
        std::uint8_t want[32];
        // Nettle's order is key length, key, iterations, salt length, salt, output length, output.
        // pbkdf2Sha256 below takes key, salt, salt length, iterations, output.
        pbkdf2_hmac_sha256(longKey.size(), reinterpret_cast<const std::uint8_t*>(longKey.data()), iterations, 16,
                           reinterpret_cast<const std::uint8_t*>("0123456789abcdef"), sizeof want, want);
        pbkdf2Sha256(longKey, reinterpret_cast<const std::uint8_t*>("0123456789abcdef"), 16, iterations, out);
        EXPECT_EQ(hex(out), hex(want)) << iterations;
    }
}

TEST(Credentials, NamesAreReducedLikeTheParameterCipher) {
    // Plain ASCII comes back as it went in.
    EXPECT_EQ(webApiForm("demo"), "demo");
    // 张 U+5F20 -> 0x20, 三 U+4E09 -> 0x09; é U+00E9 keeps its byte.
    EXPECT_EQ(webApiForm("\xE5\xBC\xA0\xE4\xB8\x89"), std::string("\x20\x09"));
    // Only the three-byte sequences are cut down to one byte; a two-byte sequence comes back as
    // the same two bytes.
    EXPECT_EQ(webApiForm("\xC3\xA9"), "\xC3\xA9");
}

// ------------------------------------------------------------ stamps

TEST(Stamps, FormAndAge) {
    // The stamp is the seconds in decimal, a dash, then the nonce as eight lowercase hex digits
    // with leading zeros: 0xabc gives "00000abc".
    const std::string s = makeStamp(1700000000, 0xabc);
    EXPECT_EQ(s, "1700000000-00000abc");
    EXPECT_EQ(stampTime(s), 1700000000);
    // stampTime refuses, in turn: an empty text, seconds with no nonce, a nonce with no seconds, a
    // non-digit in the seconds, uppercase hex, and a separator other than the dash.
    for (const char* bad : {"", "1700000000", "-00000abc", "17x0-00000abc", "1700000000-00000ABC", "1|2-00000abc"})
        EXPECT_FALSE(stampTime(bad)) << bad;
    // stampCurrent(stamp time, now, limit): 1600 - 1000 = 600 is still current and 601 is not, so
    // the limit is inclusive. A stamp later than now is never current.
    EXPECT_TRUE(stampCurrent(1000, 1600, 600));
    EXPECT_FALSE(stampCurrent(1000, 1601, 600));
    EXPECT_FALSE(stampCurrent(2000, 1000, 600));  // from the future
}

// ------------------------------------------------------------ web API

class WebApiTest : public TempDb {
protected:
    // The clock and nonce lambdas read the fixture's fields, so a test moves time by changing now.
    // Each nonce call counts up by one, so no two stamps from getServer are equal.
    void SetUp() override {
        TempDb::SetUp();
        store->addAccount("alice", hashPassword("pass1234", 1000));
        api = std::make_unique<WebApi>(
            *store, WebApiConfig{}, [this] { return now; }, [this] { return ++nonce; });
    }
    // Builds the six ServerData fields in order: name, password, product, first stamp, latest
    // stamp and status.
    std::string loginParams(const std::string& first, const std::string& latest, int status,
                            const std::string& pw = "pass1234", const std::string& product = "5") {
        return "alice|" + pw + "|" + product + "|" + first + "|" + latest + "|" + std::to_string(status);
    }
    std::int64_t now = 1'800'000'000;
    std::uint32_t nonce = 0;
    std::unique_ptr<WebApi> api;
};

TEST_F(WebApiTest, LoginThenRefreshWithTheNewStamp) {
    const WebReply stamp = api->getServer();
    ASSERT_EQ(stamp.code, 1);
    // Status 1 is a first login, where the first and latest stamps are the same issued stamp.
    const WebReply first = api->serverData(loginParams(stamp.data, stamp.data, 1));
    ASSERT_EQ(first.code, 1) << first.data;
    std::vector<std::string> f;
    std::stringstream ss(first.data);
    for (std::string piece; std::getline(ss, piece, '|');) f.push_back(piece);
    // Five fields come back: the name first, a newly issued latest stamp third, and the account id
    // last.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], "alice");
    EXPECT_NE(f[2], stamp.data);
    EXPECT_EQ(f[4], std::to_string(store->findAccount("alice")->id));

    // Two minutes later, a status 2 refresh keeps the first stamp but sends the latest stamp from
    // the login reply.
    now += 120;
    const WebReply again = api->serverData(loginParams(stamp.data, f[2], 2));
    EXPECT_EQ(again.code, 1) << again.data;
}

TEST_F(WebApiTest, StatusWords) {
    const std::string s = api->getServer().data;
    // 601 seconds before now; this test expects such a stamp to be answered with "timeout".
    const std::string old = makeStamp(now - 601, 1);
    struct Case {
        std::string params;
        const char* word;
    };
    // Every case answers code 0 with a word. Any problem with the form gives "error": a wrong
    // field count, status 3, an empty or malformed latest stamp, or a non-numeric product. Product
    // 4 gives "versionerr". A wrong password or an unknown name gives "loginerr".
    const Case cases[] = {
        {"alice|pass1234|5|" + s + "|" + s, "error"},  // 5 fields
        {loginParams(s, s, 1) + "|x", "error"},        // 7 fields ("|" in a field)
        {loginParams(s, s, 3), "error"},
        {loginParams(s, "", 1), "error"},
        {loginParams(s, "abc", 1), "error"},
        {loginParams(s, s, 1, "pass1234", "x"), "error"},
        {loginParams(s, s, 1, "pass1234", "4"), "versionerr"},
        {loginParams(s, s, 1, "wrong"), "loginerr"},
        {"bob|pass1234|5|" + s + "|" + s + "|1", "loginerr"},
        {loginParams(old, old, 1), "timeout"},
    };
    for (const Case& c : cases) {
        const WebReply r = api->serverData(c.params);
        EXPECT_EQ(r.code, 0) << c.params;
        EXPECT_EQ(r.data, c.word) << c.params;
    }
    // The fixed reply for a request that cannot be read at all carries the same word, "error".
    EXPECT_EQ(WebApi::serverDataMalformed().data, "error");
}

TEST_F(WebApiTest, LoginElsewhereEndsTheEarlierSession) {
    const std::string a = api->getServer().data;
    // The first login, made with stamp a.
    ASSERT_EQ(api->serverData(loginParams(a, a, 1)).code, 1);
    const std::string b = api->getServer().data;
    // A second login of the same account with stamp b replaces the first session.
    ASSERT_EQ(api->serverData(loginParams(b, b, 1)).code, 1);
    // A refresh of the replaced session is answered "loginagain", not refreshed.
    const WebReply r = api->serverData(loginParams(a, a, 2));
    EXPECT_EQ(r.data, "loginagain");
    // the newer session refreshes; a stale latest stamp times it out
    EXPECT_EQ(api->serverData(loginParams(b, b, 2)).code, 1);
    // 601 seconds later, the same refresh of the current session is answered "timeout".
    now += 601;
    EXPECT_EQ(api->serverData(loginParams(b, b, 2)).data, "timeout");
}

TEST_F(WebApiTest, RegistrationCodes) {
    // Fields are name, password, IM, mobile, e-mail and product. Code 0 means the account was
    // made, and the stored hash verifies the password.
    EXPECT_EQ(api->userLogin("carol|pw1234|123456|123456789|c@ex.com|5").code, 0);
    auto acc = store->findAccount("carol");
    ASSERT_TRUE(acc);
    EXPECT_TRUE(verifyPassword("pw1234", acc->pwhash));
    // Code -2 for a name that is taken. "CAROL" counts as taken, so names are compared without
    // regard to case.
    EXPECT_EQ(api->userLogin("CAROL|pw1234|123456|123456789|c@ex.com|5").code, -2);
    // Each line is refused with code -1. Next to the accepted lines, a name of 4, password of 6,
    // IM of 6, mobile of 9 and e-mail of 8 pass, while one character fewer in the shown cases
    // fails.
    for (const char* bad : {"car|pw1234|123456|123456789|c@ex.com|5",      // name of 3
                            "dave|pw1|123456|123456789|c@ex.com|5",        // password of 3
                            "dave|pw1234|12345|123456789|c@ex.com|5",      // IM of 5
                            "dave|pw1234|123456|12345678|c@ex.com|5",      // mobile of 8
                            "dave|pw1234|123456|123456789|c@e.c|5",        // e-mail of 5
                            "dave|pw1234|123456|123456789|cex.com|5",      // no @
                            "dave|pw1234|123456|123456789|c@ex.com|4",     // product
                            "dave|pw|12|34|123456|123456789|c@ex.com|5",   // "|" shifts fields
                            "da\nve|pw1234|123456|123456789|c@ex.com|5"})  // control character
        EXPECT_EQ(api->userLogin(bad).code, -1) << bad;
    // None of the refused lines left an account behind.
    EXPECT_FALSE(store->findAccount("dave"));
    // the name is stored trimmed, and logs in by the web API
    EXPECT_EQ(api->userLogin("  erin |pw1234|123456|123456789|e@ex.com|5").code, 0);
    EXPECT_TRUE(store->findAccount("erin"));
}

TEST_F(WebApiTest, UpdateOffers) {
    WebApiConfig cfg;
    // Each offer is a version, a path under the base address, and a CRC.
    cfg.program = {"2.0", "download/update.zip", 0xDEADBEEF};
    cfg.updater = {"1.2", "download/up.zip", 7};
    WebApi up(
        *store, cfg, [] { return 0; }, [] { return 0u; });
    const WebReply r = up.update("5|1.9", "http://h:1/");
    // A client version 1.9, below 2.0, gets the address made of the base and the path.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.data, "http://h:1/download/update.zip");
    // The CRC is sent as unsigned decimal text: 0xDEADBEEF gives 3735928559.
    EXPECT_EQ(r.crc, "3735928559");
    EXPECT_EQ(up.update("5|2.0", "http://h:1/").data, "no update");
    // A client newer than the offer gets code 0, as does a product with no offer (product 3).
    EXPECT_EQ(up.update("5|2.1", "http://h:1/").code, 0);
    // Product 4 asks for the updater's offer, not the program's.
    EXPECT_EQ(up.update("4|0", "http://h:1/").data, "http://h:1/download/up.zip");
    EXPECT_EQ(up.update("4|1.2", "http://h:1/").code, 0);
    EXPECT_EQ(up.update("3|0", "http://h:1/").code, 0);
    // Without a version field the request is malformed, so the code is -1.
    EXPECT_EQ(up.update("5", "http://h:1/").code, -1);
    // The fixture's default config offers no archives, so every version gets "no update".
    EXPECT_EQ(api->update("5|1.9", "http://h:1/").data, "no update");  // nothing given
    // Another text in "crc", or none at all.
    cfg.programCrcText = "12345";
    cfg.updaterCrcText = "";
    WebApi odd(
        *store, cfg, [] { return 0; }, [] { return 0u; });
    EXPECT_EQ(odd.update("5|1.9", "http://h:1/").crc, "12345");
    EXPECT_EQ(odd.update("4|0", "http://h:1/").code, 1);
    EXPECT_FALSE(odd.update("4|0", "http://h:1/").crc);
    // Versions are compared number by number: 10 > 9, so "1.10" is newer. A missing part counts as
    // 0. A non-numeric part gives no result at all.
    EXPECT_EQ(compareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(compareVersions("1", "1.0"), 0);
    EXPECT_FALSE(compareVersions("1.x", "1"));
}

// ------------------------------------------------------------ store and import

using ServiceStoreTest = TempDb;

TEST_F(ServiceStoreTest, ImportSkipsBadLinesAndKeepsIssueOrder) {
    std::istringstream in(
        "# draws\n20260101002,12345\r\n 20260101001 , 54321 \n\n20260101003,1234\n"
        "2026010100x,11111\n20260101004\n20260101002,99999\n");
    const ImportResult r = importDraws(*store, in);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.duplicates, 1);
    EXPECT_EQ(r.skipped, 3);
    ASSERT_EQ(r.problems.size(), 3u);
    EXPECT_EQ(r.problems[0].rfind("line 5:", 0), 0u);
    // drawsAfter takes the issue without its first two digits and returns only the issues after
    // it, so 001 itself is left out.
    const auto draws = store->drawsAfter(260101001);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].issue, "20260101002");
    EXPECT_EQ(draws[0].number, "12345");
    // Draws come back in issue order, not in import order: 001 first, though it was read after
    // 002.
    EXPECT_EQ(store->drawsAfter(0).front().issue, "20260101001");
}

TEST_F(ServiceStoreTest, IntakeTakesOnlyNewerDrawsAndNeverChangesOne) {
    ASSERT_TRUE(store->addDraw("20260101002", "22222"));
    ASSERT_TRUE(store->addDraw("20260101004", "44444"));
    const auto draws = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        std::vector<cf::ImportedDraw> out;
        for (const auto& [issue, number] : list) out.push_back({out.size() + 1, issue, number});
        return out;
    };
    // Held, in conflict, older than the newest, and new.
    const Intake in = takeDraws(*store, draws({{"20260101002", "22222"},
                                               {"20260101003", "33333"},
                                               {"20260101004", "40000"},
                                               {"20260101005", "55555"}}));
    // Against stored 002 and 004: an equal draw is Held; 003 is NotNewer, with the newest stored
    // draw reported; 004 with another number is a Conflict, with the stored number reported; and
    // 005 is Stored.
    ASSERT_EQ(in.draws.size(), 4u);
    EXPECT_EQ(in.draws[0].outcome, Taken::Held);
    EXPECT_EQ(in.draws[1].outcome, Taken::NotNewer);
    EXPECT_EQ(in.draws[1].stored.issue, "20260101004");
    EXPECT_EQ(in.draws[2].outcome, Taken::Conflict);
    EXPECT_EQ(in.draws[2].stored.number, "44444");
    EXPECT_EQ(in.draws[3].outcome, Taken::Stored);
    // A conflict never overwrites the stored number, and a NotNewer draw is not stored even though
    // its issue is missing.
    EXPECT_EQ(store->drawAt(260101004)->number, "44444");
    EXPECT_FALSE(store->drawAt(260101003));
    // All or nothing: a conflict keeps the new draw of the batch out too.
    const Intake strict = takeDraws(*store, draws({{"20260101005", "00000"}, {"20260101006", "66666"}}),
                                    {.onlyNewer = true, .allOrNothing = true});
    EXPECT_TRUE(strict.rolledBack);
    EXPECT_EQ(store->newestDraw()->issue, "20260101005");
    // Filling a store before it serves takes older issues too.
    EXPECT_EQ(takeDraws(*store, draws({{"20260101001", "11111"}}), {.onlyNewer = false}).count(Taken::Stored), 1u);
}

TEST(DrawIntake, ReadsLikeAHistoryImportAndRefusesWhatNoPeerMaySend) {
    const std::int64_t now = cf::localNowSeconds();
    // today is the date part, the first 8 characters, of the issue of the latest draw slot at or
    // before now.
    const std::string today = cf::issueAt(cf::lastSlotAtOrBefore(now)).substr(0, 8);
    const std::string text = today + "001,12345\n19991231001,12345\n20990101001,12345\nx\n" + today +
                             "002 54321\n";
    // Lines: 1 is taken. 2 is refused as before 2000 and 3 as from the future. 4 cannot be read. 5
    // is taken with a space in place of the comma.
    const cf::ParsedDraws p = readDrawLines(text, now);
    ASSERT_EQ(p.draws.size(), 2u);
    ASSERT_EQ(p.problems.size(), 3u);
    // Problem lines are numbered from 1.
    EXPECT_EQ(p.problems[0].line, 2u);
    EXPECT_NE(p.problems[0].reason.find("before 2000"), std::string::npos);
    EXPECT_NE(p.problems[1].reason.find("from the future"), std::string::npos);
    EXPECT_EQ(quotedLine(text, 4), "\"x\"");
    EXPECT_EQ(quotedLine("a\r\n" + std::string(100, 'y') + "\x01", 2), "\"" + std::string(80, 'y') + "...\"");
}

TEST_F(ServiceStoreTest, DemoHistoryIsDeterministicAndOnlyFillsAnEmptyStore) {
    DrawGenerator g1(7), g2(7);
    // 60 draws end at the last slot before 10:15 on 2026-06-01, which is that day's eighth issue.
    // The count returned is the number added.
    EXPECT_EQ(fillDemoHistory(*store, 60, at(2026, 6, 1, 10, 15), g1), 60);
    EXPECT_EQ(store->newestDraw()->issue, "20260601008");
    // The store already holds draws, so nothing is added.
    EXPECT_EQ(fillDemoHistory(*store, 5, at(2026, 6, 1, 10, 15), g1), 0);
    Store other((dir / "o.db").string());
    // A second store filled with the same seed and time must get the same numbers, draw for draw.
    fillDemoHistory(other, 60, at(2026, 6, 1, 10, 15), g2);
    const auto a = store->drawsAfter(0), b = other.drawsAfter(0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].number, b[i].number);
}

// ------------------------------------------------------------ data service

class DataSessionTest : public TempDb {
protected:
    void SetUp() override {
        TempDb::SetUp();
        // No web login is set here; each test sets its own, or leaves it out.
        store->addAccount("alice", hashPassword("pass1234", 1000));
        id = store->findAccount("alice")->id;
        cfg.accessWord = "abcdefghijklm";
        store->addDraw("20260101001", "11111");
        store->addDraw("20260101002", "22222");
        store->addDraw("20260101003", "33333");
    }
    // Decodes every frame of out into messages.
    std::vector<cf::net::MsgReader> replies(const std::string& out) {
        // Feeds all of out to one decoder and keeps each payload that parses as a message.
        // Payloads that do not parse are dropped without a trace.
        std::vector<cf::net::MsgReader> v;
        cf::net::FrameDecoder dec;
        dec.feed(out, [&](std::string_view p) {
            if (auto m = cf::net::MsgReader::parse(p)) v.push_back(std::move(*m));
        });
        return v;
    }
    // Adds the frame header to a message payload, as a client would send it.
    std::string frame(const std::string& payload) { return cf::net::encodeFrame(payload); }
    std::int64_t now = 1'800'000'000;
    std::int64_t id = 0;
    DataConfig cfg;
};

TEST_F(DataSessionTest, LoginRefusals) {
    // A web login 10 seconds old, well inside its lifetime.
    store->setSession(id, "s", now - 10);
    struct Case {
        std::string name, uid, word;
        bool ok;
    };
    const std::string sid = std::to_string(id);
    // Only the name is matched without case. Another id, an id with a trailing character, a wrong
    // last letter of the access word, and an empty word are each refused.
    const Case cases[] = {
        {"alice", sid, "abcdefghijklm", true},
        {"ALICE", sid, "abcdefghijklm", true},
        {"bob", sid, "abcdefghijklm", false},
        {"alice", std::to_string(id + 1), "abcdefghijklm", false},
        {"alice", sid + "x", "abcdefghijklm", false},
        {"alice", sid, "abcdefghijklX", false},
        {"alice", sid, "", false},
    };
    for (const Case& c : cases) {
        // A new session for each case, so a login accepted in one case cannot carry over to the
        // next.
        DataSession s(*store, cfg, [this] { return now; });
        std::string out;
        ASSERT_TRUE(s.receive(frame(cf::net::buildLogin(c.name, c.uid, c.word)), out));
        const auto r = replies(out);
        ASSERT_EQ(r.size(), 1u);
        const auto reply = cf::net::readLoginReply(r[0]);
        EXPECT_EQ(r[0].cmdIndex(), cf::net::kCmdLogin);
        EXPECT_EQ(reply.requestId, "login");
        EXPECT_EQ(reply.code, c.ok ? 0 : -1) << c.name << " " << c.uid << " " << c.word;
        // An accepted login has an empty message; every refusal carries kMsgLoginRefused.
        EXPECT_EQ(reply.msg, c.ok ? "" : std::string(kMsgLoginRefused));
        EXPECT_EQ(s.loggedIn(), c.ok);
        // A refused login also counts as answered.
        EXPECT_TRUE(s.loginAnswered());
    }
}

TEST_F(DataSessionTest, NeedsACurrentWebLogin) {
    DataSession s(*store, cfg, [this] { return now; });
    std::string out;
    s.receive(frame(cf::net::buildLogin("alice", std::to_string(id), cfg.accessWord)), out);
    // No setSession was made, so the refusal names the missing web login.
    EXPECT_EQ(cf::net::readLoginReply(replies(out).at(0)).msg, kMsgNoWebLogin);
    // One second past webLoginTtl, the web login no longer counts.
    store->setSession(id, "s", now - cfg.webLoginTtl - 1);
    out.clear();
    s.receive(frame(cf::net::buildLogin("alice", std::to_string(id), cfg.accessWord)), out);
    EXPECT_EQ(cf::net::readLoginReply(replies(out).at(0)).code, -1);
    EXPECT_FALSE(s.loggedIn());
}

TEST_F(DataSessionTest, HistoryOnlyAfterLoginAndOnlyNewerDraws) {
    store->setSession(id, "s", now);
    DataSession s(*store, cfg, [this] { return now; });
    std::string out;
    // Before login, a history request gets no reply at all, yet the link stays open.
    ASSERT_TRUE(s.receive(frame(cf::net::buildHistoryRequest("1", "0")), out));
    EXPECT_TRUE(out.empty());
    // login, heartbeat and history request in one read
    ASSERT_TRUE(s.receive(frame(cf::net::buildLogin("alice", std::to_string(id), cfg.accessWord)) +
                              frame(cf::net::buildHeartbeat()) + frame(cf::net::buildHistoryRequest("1", "260101001")),
                          out));
    const auto r = replies(out);
    // One read with three frames gets three replies, in the order asked: login, heartbeat,
    // history.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].cmdIndex(), cf::net::kCmdHeartbeat);
    EXPECT_EQ(r[2].cmdIndex(), cf::net::kCmdHistory);
    // "260101001" selects the draws after 20260101001. Each entry is the full issue, a comma and
    // the number.
    EXPECT_EQ(cf::net::readHistoryReply(r[2]), (std::vector<std::string>{"20260101002,22222", "20260101003,33333"}));
    // nothing newer: one empty list
    out.clear();
    // From the newest issue there is nothing to send, but one reply still comes, with an empty
    // list.
    s.receive(frame(cf::net::buildHistoryRequest("1", "260101003")), out);
    const auto e = replies(out);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_TRUE(cf::net::readHistoryReply(e[0]).empty());
}

TEST_F(DataSessionTest, OneHistoryReplyHoldsTheNewestDrawsThatFit) {
    store->setSession(id, "s", now);
    DataSession s(*store, cfg, [this] { return now; });
    std::string out;
    ASSERT_TRUE(s.receive(frame(cf::net::buildLogin("alice", std::to_string(id), cfg.accessWord)), out));
    // Every entry has the same length, so one entry's size serves for all three.
    const std::size_t entry = cf::net::historyEntryBytes("20260101001,11111");
    struct Case {
        std::size_t room;
        std::vector<std::string> draws;
    };
    // room is the payload limit. Exactly enough for the reply with three entries gives all three.
    // One byte less gives the two newest. Exact room for one entry gives the newest, and one byte
    // less gives an empty list.
    const Case cases[] = {
        {cf::net::historyReplyBytes(3) + 3 * entry, {"20260101001,11111", "20260101002,22222", "20260101003,33333"}},
        {cf::net::historyReplyBytes(3) + 3 * entry - 1, {"20260101002,22222", "20260101003,33333"}},
        {cf::net::historyReplyBytes(1) + entry, {"20260101003,33333"}},
        {cf::net::historyReplyBytes(1) + entry - 1, {}},
    };
    for (const Case& c : cases) {
        // The limit is changed after the session is built, and each request is expected to see the
        // new value.
        cfg.maxReplyPayload = c.room;
        out.clear();
        ASSERT_TRUE(s.receive(frame(cf::net::buildHistoryRequest("1", "0")), out));
        // One frame, whatever is asked for; the oldest draws are left out.
        const auto r = replies(out);
        ASSERT_EQ(r.size(), 1u) << c.room;
        EXPECT_EQ(cf::net::readHistoryReply(r[0]), c.draws) << c.room;
        // The whole output is at most one header plus the allowed payload.
        EXPECT_LE(out.size(), cf::net::kFrameHeaderSize + c.room);
    }
}

TEST_F(DataSessionTest, BadFramesClose) {
    DataSession bad(*store, cfg, [this] { return now; });
    std::string out;
    // A first byte of 0x11 where 0x10 is expected: the link is closed.
    EXPECT_FALSE(bad.receive(std::string("\x11\x0D") + std::string(20, '\0'), out));
    DataSession big(*store, cfg, [this] { return now; });  // length 10485761
    // The length field is read big-endian from the last four header bytes: 0x00A00001 = 10485761,
    // one past 10485760. The link closes on the header alone.
    EXPECT_FALSE(big.receive(std::string("\x10\x0D\0\0\0\0\x00\xA0\x00\x01", 10), out));
    DataSession most(*store, cfg, [this] { return now; });  // 10485760: waits for the payload
    // 0x00A00000 = 10485760 is allowed, so 1000 bytes of payload are taken in and the session
    // waits for the rest.
    EXPECT_TRUE(most.receive(std::string("\x10\x0D\0\0\0\0\x00\xA0\x00\x00", 10) + std::string(1000, 'x'), out));
    std::string f = frame(cf::net::buildHeartbeat());
    // A header byte is changed, so the check fails and the link closes.
    f[2] = static_cast<char>(f[2] + 1);  // checksum
    DataSession sum(*store, cfg, [this] { return now; });
    EXPECT_FALSE(sum.receive(f, out));
    // a payload that is not MessagePack is dropped, the link stays
    DataSession junk(*store, cfg, [this] { return now; });
    out.clear();
    // 0xC1 is a byte MessagePack never uses, so the payload cannot be parsed. It is dropped with
    // no reply and the link stays.
    EXPECT_TRUE(junk.receive(frame("\xC1"), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(DataSessionTest, EmptyHeadersDoNotLetTheBufferGrow) {
    DataSession s(*store, cfg, [this] { return now; });
    // A header of zero length, 0x10 0x0D followed by eight zero bytes, with no payload.
    std::string empty = std::string("\x10\x0D", 2) + std::string(8, '\0');
    std::string chunk;
    for (int i = 0; i < 1000; ++i) chunk += empty;
    chunk += frame(cf::net::buildHeartbeat());
    std::string out;
    ASSERT_TRUE(s.receive(chunk, out));
    // The 1000 empty frames are taken in without replies, and the heartbeat behind them still gets
    // its one reply.
    EXPECT_EQ(replies(out).size(), 1u);  // the heartbeat after them is answered
}

TEST_F(DataSessionTest, HistoryRequestsOfOneReadAreBounded) {
    store->setSession(id, "s", now);
    cfg.maxUnsentBytes = 50;  // less than one history reply of the three draws
    DataSession s(*store, cfg, [this] { return now; });
    std::string out;
    ASSERT_TRUE(s.receive(frame(cf::net::buildLogin("alice", std::to_string(id), cfg.accessWord)), out));
    out.clear();
    // One reply is always made, however large; a read that asks for more than
    // the limit closes the link instead of piling up replies.
    ASSERT_TRUE(s.receive(frame(cf::net::buildHistoryRequest("1", "0")), out));
    // The one request of this read is answered even though its reply is over the 50-byte limit.
    EXPECT_EQ(replies(out).size(), 1u);
    out.clear();
    std::string flood;
    for (int i = 0; i < 50; ++i) flood += frame(cf::net::buildHistoryRequest("1", "0"));
    // Fifty requests in one read: the first reply is written and the read then closes the link.
    EXPECT_FALSE(s.receive(flood, out));
    EXPECT_EQ(replies(out).size(), 1u);
}
