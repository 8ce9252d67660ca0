// The bounds of the service that need no sockets: token buckets, the wait
// after failed logins, and how much a data connection may send before it
// has logged in.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "service/Credentials.h"
#include "service/DataSession.h"
#include "service/DrawSource.h"
#include "service/RateLimit.h"
#include "service/Stamps.h"
#include "service/Store.h"
#include "service/WebApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace cf::service;
namespace fs = std::filesystem;

TEST(TokenBuckets, BurstThenOneTokenPerRefill) {
    TokenBuckets b(3, 1000);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.take("a", 0), 0) << i;
    EXPECT_EQ(b.take("a", 0), 1000);  // the next token comes in a second
    EXPECT_EQ(b.take("a", 400), 600);
    EXPECT_EQ(b.take("b", 400), 0);  // other keys are on their own
    EXPECT_EQ(b.take("a", 1000), 0);
    EXPECT_EQ(b.take("a", 1000), 1000);
    // A long pause fills the bucket, but no further than the burst.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.take("a", 100000), 0) << i;
    EXPECT_GT(b.take("a", 100000), 0);
}

TEST(TokenBuckets, TableStaysBoundedAndKeepsActiveKeys) {
    TokenBuckets b(1, 60000, 64);
    EXPECT_EQ(b.take("busy", 0), 0);
    for (int i = 0; i < 1000; ++i) b.take("k" + std::to_string(i), 1 + i);
    EXPECT_LE(b.keys(), 64u);
    // Entries whose buckets are full again go first.
    TokenBuckets c(1, 10, 64);
    for (int i = 0; i < 1000; ++i) c.take("k" + std::to_string(i), i * 100);
    EXPECT_LE(c.keys(), 64u);
}

TEST(FailureBackoff, FreeFailuresThenDoublingWaitUpToTheMaximum) {
    FailureBackoff f(3, 1000, 5000, 60000);
    const std::int64_t t = 10000;
    f.failed("n", t);
    f.failed("n", t);
    EXPECT_EQ(f.waitMs("n", t), 0);  // the first failures cost nothing
    struct Step {
        std::int64_t at, wait;
    };
    // each failure at the earliest moment allowed
    for (const Step s : {Step{t, 1000}, {t + 1000, 2000}, {t + 3000, 4000}, {t + 7000, 5000}, {t + 12000, 5000}}) {
        f.failed("n", s.at);
        EXPECT_EQ(f.waitMs("n", s.at), s.wait) << s.at;
        EXPECT_EQ(f.waitMs("n", s.at + s.wait), 0) << s.at;
        EXPECT_EQ(f.waitMs("other", s.at), 0);
    }
    f.succeeded("n");
    EXPECT_EQ(f.waitMs("n", t + 12000), 0);

    // Failures far apart start the count again.
    FailureBackoff g(2, 1000, 8000, 20000);
    g.failed("n", 0);
    g.failed("n", 100);
    EXPECT_EQ(g.waitMs("n", 100), 1000);
    g.failed("n", 50000);
    EXPECT_EQ(g.waitMs("n", 50000), 0);
}

TEST(FailureBackoff, TableStaysBounded) {
    FailureBackoff f(0, 1000, 60000, 600000, 128);
    for (int i = 0; i < 5000; ++i) f.failed("name" + std::to_string(i), i);
    EXPECT_LE(f.keys(), 128u);
    EXPECT_GT(f.waitMs("name4999", 4999), 0);  // the latest are kept
}

namespace {

class LimitsDb : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cf-service-limits-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = std::make_unique<Store>((dir / "s.db").string());
        store->addAccount("tester", hashPassword("pass1234", 1000));
    }
    void TearDown() override {
        store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<Store> store;
};

}  // namespace

TEST_F(LimitsDb, RepeatedFailedLoginsOfANameAreSlowedDown) {
    std::int64_t steady = 0;
    const std::int64_t now = 1765585200;
    WebApi api(
        *store, {}, [&] { return now; }, [] { return 7u; }, [&] { return steady; });
    const std::string s = makeStamp(now, 1);
    auto login = [&](const std::string& name, const std::string& pw) {
        return api.serverData(name + "|" + pw + "|5|" + s + "|" + s + "|1");
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login("tester", "wrong999").data, "loginerr");
    // The right password now waits too, and is not looked at; the name
    // counts without regard to case.
    const WebReply held = login("TESTER", "pass1234");
    EXPECT_EQ(held.retryAfter, 1);
    EXPECT_EQ(held.code, 0);
    // The status word whose message tells the user to log in again.
    EXPECT_EQ(held.data, "timeout");
    steady += 1000;
    EXPECT_EQ(login("tester", "pass1234").code, 1);
    // Success starts the count again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login("tester", "wrong999").retryAfter, 0);
    EXPECT_EQ(login("tester", "pass1234").retryAfter, 1);

    // An unknown name is slowed down the same way: the wait says nothing
    // about whether the name exists.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login("nobody", "pass1234").data, "loginerr");
    EXPECT_EQ(login("nobody", "pass1234").retryAfter, 1);
}

namespace {

// The header of a frame whose payload never comes whole.
std::string announced(std::uint32_t length) {
    std::string h = {'\x10', '\x0D', 0, 0, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<char>((length >> shift) & 0xFF));
    return h;
}

}  // namespace

TEST_F(LimitsDb, BeforeALoginOnlySmallFramesAreTaken) {
    const auto account = store->findAccount("tester");
    store->setSession(account->id, "s", utcNowSeconds());
    DataConfig cfg;
    cfg.accessWord = "accessword";
    cfg.loginFrameLimit = 1024;
    const std::string login =
        cf::net::encodeFrame(cf::net::buildLogin("tester", std::to_string(account->id), "accessword"));
    const std::string bigPayload(200000, 'x');

    struct Case {
        const char* what;
        bool logIn;
        std::string bytes;
        bool keep;
    };
    const Case cases[] = {
        {"frames of the limit", false, cf::net::encodeFrame(std::string(1024, 'x')) + login, true},
        {"a frame above the limit", false, cf::net::encodeFrame(std::string(1025, 'x')), false},
        {"a maximal frame announced", false, announced(10485760) + std::string(1 << 20, 'x'), false},
        {"a large frame after the login", true, cf::net::encodeFrame(bigPayload), true},
        {"login and a large frame in one read", false, login + cf::net::encodeFrame(bigPayload), true},
    };
    for (const Case& c : cases) {
        DataSession session(*store, cfg, &utcNowSeconds);
        std::string out;
        if (c.logIn) {
            ASSERT_TRUE(session.receive(login, out)) << c.what;
            ASSERT_TRUE(session.loggedIn()) << c.what;
        }
        // The refused frame is noticed before much of it is held.
        bool keep = true;
        std::size_t most = 0;
        for (std::size_t at = 0; keep && at < c.bytes.size(); at += 65536) {
            keep = session.receive(std::string_view(c.bytes).substr(at, 65536), out);
            most = std::max(most, session.bufferedBytes());
        }
        EXPECT_EQ(keep, c.keep) << c.what;
        if (!c.keep) {
            EXPECT_LE(most, cfg.loginFrameLimit + cf::net::kFrameHeaderSize) << c.what;
        }
        EXPECT_GE(session.frames(), c.keep ? 1u : 0u) << c.what;
    }
}
