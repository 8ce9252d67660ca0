// The data-service link's loop as a function of time and events, against a
// connection that only records what it is asked to do.

#include "net/DrawOrder.h"
#include "net/LinkLogic.h"
#include "net/MsgCodec.h"

#include <gtest/gtest.h>

using namespace cf::net;

namespace {

class FakeConnection : public ILinkConnection {
public:
    bool active() const override { return up; }
    void open() override {
        opens.push_back(now);
        up = reachable;
    }
    void send(const std::string& payload) override {
        if (up) sent.push_back(payload);
    }
    void attachReceiver() override { ++attaches; }

    // cmdIndex of every message sent, in order.
    std::vector<std::int64_t> commands() const {
        std::vector<std::int64_t> out;
        for (const std::string& p : sent) out.push_back(MsgReader::parse(p)->cmdIndex());
        return out;
    }
    std::size_t count(std::int64_t cmd) const {
        const auto c = commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), cmd));
    }

    bool up = false;
    bool reachable = true;
    std::uint32_t now = 0;
    std::vector<std::uint32_t> opens;
    std::vector<std::string> sent;
    int attaches = 0;
};

// Runs the loop's periods from `from` (exclusive) to `to` (inclusive).
struct Clock {
    FakeConnection& conn;
    TLinkLogic& link;
    std::uint32_t t;
    void runUntil(std::uint32_t to) {
        while (t + kLinkPeriodMs <= to) {
            t += kLinkPeriodMs;
            conn.now = t;
            link.period(t);
        }
    }
    void command(int cmd, const std::string& para, const std::string& id = "") {
        TParas p;
        p.cmd = cmd;
        p.para = para;
        p.userid = id;
        conn.now = t;
        link.command(p, t);
    }
};

const std::string kLogin = loginParas("bob", "7", "qmxbrtvkzplwa");

}  // namespace

TEST(LinkParas, LookupRules) {
    const struct {
        const char* para;
        const char* key;
        const char* value;
    } cases[] = {
        {"u=bob&uid=7&p=word", "u", "bob"},
        {"u=bob&uid=7&p=word", "uid", "7"},
        {"u=bob&uid=7&p=word", "p", "word"},
        {"lastdate=190211001", "lastdate", "190211001"},
        {"u=a&b&uid=7&p=w", "u", "a"},     // a name holding "&" is cut there
        {"  u=x& uid=3", "uid", "3"},      // leading blanks are skipped
        {"u=x", "uid", ""},                // missing
        {"u=1=2", "u", "1=2"},             // the text after the first "="
        {"xu=first&u=second", "u", "first"},  // the first piece holding "u=" wins
        {"", "u", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(paraValue(splitParas(c.para), c.key), c.value) << c.para << " " << c.key;
    EXPECT_EQ(loginParas("a&b", "7", "w"), "u=a&b&uid=7&p=w");
    EXPECT_EQ(historyParas(190211001), "lastdate=190211001");

    TParas p;
    p.cmd = 12;
    p.userid = "1";
    p.para = "lastdate=1";
    p.Clear();
    EXPECT_EQ(p.cmd, 0);
    EXPECT_EQ(p.para, "");
    EXPECT_EQ(p.userid, "1");
}

TEST(LinkLogic, ConnectCommandLogsInOnceWhileTheConnectionStaysOpen) {
    FakeConnection conn;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.command(kNetCmdLogin, loginParas("a&b", "7", "word"));
    ASSERT_EQ(conn.opens.size(), 1u);
    ASSERT_EQ(conn.sent.size(), 1u);
    const auto m = MsgReader::parse(conn.sent[0]);
    EXPECT_EQ(m->cmdIndex(), kCmdLogin);
    EXPECT_EQ(m->text("requestID"), "login");
    EXPECT_EQ(m->text("user.name"), "a");  // cut at "&"
    EXPECT_EQ(m->text("user.id"), "7");
    EXPECT_EQ(m->text("user.paw"), "word");
    EXPECT_FALSE(link.logined());

    // Sent again (every web login refresh does): the callback is attached
    // again, but no second connect or login while the connection is open.
    clock.command(kNetCmdLogin, kLogin);
    EXPECT_EQ(conn.attaches, 2);
    EXPECT_EQ(conn.opens.size(), 1u);
    EXPECT_EQ(conn.sent.size(), 1u);
    // Not logged in: no heartbeats, however long the connection is quiet.
    clock.runUntil(30000);
    EXPECT_EQ(conn.sent.size(), 1u);
}

TEST(LinkLogic, UnreachableServiceIsTriedEveryTenSeconds) {
    FakeConnection conn;
    conn.reachable = false;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.runUntil(3000);
    clock.command(kNetCmdLogin, kLogin);
    clock.runUntil(45000);
    ASSERT_GE(conn.opens.size(), 4u);
    EXPECT_EQ(conn.opens[0], 3000u);
    // The first retry once 10 s have passed since the last send (the
    // worker's start), then every 10 s.
    EXPECT_EQ(conn.opens[1], 10200u);
    for (std::size_t i = 2; i < conn.opens.size(); ++i) {
        EXPECT_GT(conn.opens[i] - conn.opens[i - 1], kLoginRetryMs);
        EXPECT_LE(conn.opens[i] - conn.opens[i - 1], kLoginRetryMs + kLinkPeriodMs);
    }
    EXPECT_TRUE(conn.sent.empty());
    // Once it answers, the next attempt logs in.
    conn.reachable = true;
    clock.runUntil(clock.t + 10400);
    EXPECT_EQ(conn.count(kCmdLogin), 1u);
}

TEST(LinkLogic, OneHeartbeatAfterFiveSecondsOfSilenceAndNoneWhileOthersGoOut) {
    FakeConnection conn;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.command(kNetCmdLogin, kLogin);
    clock.command(kNetCmdMarkLogined, "");
    ASSERT_TRUE(link.logined());
    clock.runUntil(5000);
    EXPECT_EQ(conn.count(kCmdHeartbeat), 0u);
    clock.runUntil(5200);
    EXPECT_EQ(conn.count(kCmdHeartbeat), 1u);
    clock.runUntil(10200);
    EXPECT_EQ(conn.count(kCmdHeartbeat), 1u);
    clock.runUntil(10400);
    EXPECT_EQ(conn.count(kCmdHeartbeat), 2u);

    // History requests every 3 s keep the link busy: no heartbeat.
    const std::size_t before = conn.sent.size();
    for (int i = 0; i < 5; ++i) {
        clock.runUntil(clock.t + 3000);
        clock.command(kNetCmdHistory, historyParas(190211001), "1");
    }
    EXPECT_EQ(conn.sent.size(), before + 5);
    EXPECT_EQ(conn.count(kCmdHeartbeat), 2u);
    const auto last = MsgReader::parse(conn.sent.back());
    EXPECT_EQ(last->text("requestID"), "1");
    EXPECT_EQ(last->text("params.last"), "190211001");
}

TEST(LinkLogic, LostConnectionIsReconnectedAtTheNextHeartbeatTime) {
    FakeConnection conn;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.command(kNetCmdLogin, kLogin);
    clock.runUntil(1000);
    clock.command(kNetCmdHistory, historyParas(1), "1");  // logged in, last send at 1000
    conn.up = false;                                       // the service closes the connection
    clock.runUntil(7000);
    ASSERT_EQ(conn.opens.size(), 2u);
    EXPECT_GT(conn.opens[1], 1000u + kHeartbeatAfterMs);
    EXPECT_LE(conn.opens[1], 1000u + kHeartbeatAfterMs + kLinkPeriodMs);
    EXPECT_EQ(conn.count(kCmdLogin), 2u);
    EXPECT_FALSE(link.logined());  // until the service accepts again
}

TEST(LinkLogic, HistoryRequestWhileDisconnectedLeadsToAReconnect) {
    FakeConnection conn;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.command(kNetCmdLogin, kLogin);
    conn.up = false;
    clock.runUntil(2000);
    clock.command(kNetCmdHistory, historyParas(5), "1");  // lost: nothing is queued
    EXPECT_TRUE(link.logined());
    EXPECT_EQ(conn.count(kCmdHistory), 0u);
    clock.runUntil(7400);
    EXPECT_EQ(conn.opens.size(), 2u);
    EXPECT_EQ(conn.count(kCmdLogin), 2u);
}

TEST(LinkLogic, RefusedLoginWaitsForTheNextConnectCommand) {
    FakeConnection conn;
    TLinkLogic link(conn, 0);
    Clock clock{conn, link, 0};
    clock.command(kNetCmdLogin, kLogin);
    clock.command(kNetCmdForgetLogin, "");
    EXPECT_FALSE(link.hasLoginParameters());
    conn.up = false;  // the service closes the refused connection later
    clock.runUntil(60000);
    EXPECT_EQ(conn.opens.size(), 1u);
    // The next web login brings the parameters back.
    clock.command(kNetCmdLogin, kLogin);
    EXPECT_EQ(conn.opens.size(), 2u);
    EXPECT_EQ(conn.count(kCmdLogin), 2u);
}

TEST(LinkLogic, TickCountWrapDoesNotDisturbTheHeartbeat) {
    FakeConnection conn;
    const std::uint32_t start = 0xFFFFFFFFu - 2000u;
    TLinkLogic link(conn, start);
    Clock clock{conn, link, start};
    clock.command(kNetCmdLogin, kLogin);
    clock.command(kNetCmdMarkLogined, "");
    std::uint32_t t = start;
    int heartbeats = 0;
    for (int i = 0; i < 26; ++i) {  // 5.2 s across the wrap
        t += kLinkPeriodMs;
        link.period(t);
        heartbeats = static_cast<int>(conn.count(kCmdHeartbeat));
        if (i < 25) {
            EXPECT_EQ(heartbeats, 0) << i;
        }
    }
    EXPECT_EQ(heartbeats, 1);
}

// Pushes held while history is on its way: released in order once the last
// reply came, the newest 1000 at most; a login reply forgets the requests of
// before, a new connection the held draws too.
TEST(DrawOrder, PushesWaitForTheLastHistoryReply) {
    TDrawOrder order;
    EXPECT_FALSE(order.loginAccepted());
    order.setLoginAccepted(true);
    EXPECT_FALSE(order.holdPush({"20260101001", "12345"}));  // nothing asked: it goes on

    order.historyRequested();
    order.historyRequested();
    for (int i = 1; i <= 1002; ++i) EXPECT_TRUE(order.holdPush({"p" + std::to_string(i), "12345"}));
    order.historyAnswered();
    EXPECT_TRUE(order.release().empty());  // one request still open
    order.historyAnswered();
    const auto held = order.release();
    ASSERT_EQ(held.size(), TDrawOrder::kMostHeld);
    EXPECT_EQ(held.front().issue, "p3");
    EXPECT_EQ(held.back().issue, "p1002");
    EXPECT_TRUE(order.release().empty());

    order.historyRequested();
    order.loginReplied();  // the request went with the connection before
    EXPECT_FALSE(order.holdPush({"x", "12345"}));
    order.historyRequested();
    EXPECT_TRUE(order.holdPush({"y", "12345"}));
    order.reset();
    EXPECT_FALSE(order.loginAccepted());
    EXPECT_TRUE(order.release().empty());
}
