/*
 * Pins the message codec to MessagePack byte for byte: builders and MsgValue must pick the
 * shortest integer, string and container forms and keep key insertion order, and MsgReader must
 * read those and wider forms back. MsgReader::parse returns an empty result for malformed input,
 * which the tests check with EXPECT_FALSE, and readers answer zero or empty text for a missing or
 * mistyped key rather than failing. The concrete builders (login, history, replies, pushes,
 * heartbeat) are checked by parsing their output and reading it back with the matching read
 * function.
 */
#include "net/MsgCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace cf::net;

namespace {

// Each int is narrowed with char(b), so only values 0 to 255 give the intended byte; this lets the
// tests write byte tables as plain hex lists.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// fixstr key + value
std::string oneEntryMap(std::string_view key, const std::string& value) {
    // The key length is ORed into the fixstr prefix, so a one-byte key like "v" gets 0xA1; this
    // only works for keys under 32 bytes, and the value must already be encoded.
    return bytes({0x81, 0xA0 | int(key.size())}) + std::string(key) + value;
}

}  // namespace

// Compared as raw bytes, so any change to prefix choice or key order in buildHeartbeat shows up
// here.
TEST(MsgCodec, HeartbeatBytes) {
    EXPECT_EQ(buildHeartbeat(), bytes({0x81, 0xA8, 0x63, 0x6D, 0x64, 0x49, 0x6E, 0x64, 0x65, 0x78, 0x00}));
}

// Keys must come out in the order the builder set them: cmdIndex, requestID, then the nested
// params map.
TEST(MsgCodec, HistoryRequestLayoutAndKeyOrder) {
    const std::string expected = bytes({0x83, 0xA8}) + "cmdIndex" + bytes({0x0C, 0xA9}) + "requestID" + bytes({0xA1}) +
                                 "1" + bytes({0xA6}) + "params" + bytes({0x81, 0xA4}) + "last" + bytes({0xA9}) +
                                 "190211001";
    EXPECT_EQ(buildHistoryRequest("1", "190211001"), expected);
}

// Both "user." paths must land in one user map with two entries instead of two user keys, giving a
// top map of three entries.
TEST(MsgCodec, DottedPathsShareIntermediateMaps) {
    MsgBuilder b;
    b.set("cmdIndex", 11).set("user.name", "n").set("requestID", "login").set("user.id", "7");
    b.set("cmdIndex", 12);    // replaced in place, keeps its position
    // requestID keeps its third position but its text is replaced by the map {x: 1}.
    b.set("requestID.x", 1);  // a text on the way becomes a map
    const std::string expected = bytes({0x83, 0xA8}) + "cmdIndex" + bytes({0x0C, 0xA4}) + "user" + bytes({0x82, 0xA4}) +
                                 "name" + bytes({0xA1}) + "n" + bytes({0xA2}) + "id" + bytes({0xA1}) + "7" +
                                 bytes({0xA9}) + "requestID" + bytes({0x81, 0xA1}) + "x" + bytes({0x01});
    EXPECT_EQ(b.encode(), expected);
}

// Each value sits on a boundary: 127 is the last positive fixint and 128 needs a uint8 prefix, and
// -32 is the last negative fixint while -33 needs int8.
TEST(MsgCodec, IntegersInShortestForm) {
    struct Case {
        std::int64_t value;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {0, bytes({0x00})},
        {127, bytes({0x7F})},
        {128, bytes({0xCC, 0x80})},
        {255, bytes({0xCC, 0xFF})},
        {256, bytes({0xCD, 0x01, 0x00})},
        {65535, bytes({0xCD, 0xFF, 0xFF})},
        {65536, bytes({0xCE, 0x00, 0x01, 0x00, 0x00})},
        {4294967296LL, bytes({0xCF, 0, 0, 0, 1, 0, 0, 0, 0})},
        {-1, bytes({0xFF})},
        {-32, bytes({0xE0})},
        {-33, bytes({0xD0, 0xDF})},
        {-129, bytes({0xD1, 0xFF, 0x7F})},
        {-32769, bytes({0xD2, 0xFF, 0xFF, 0x7F, 0xFF})},
        {-2147483649LL, bytes({0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF})},
    };
    // Every case also goes through the reader, and text() must render the integer in decimal, for
    // example -129 as "-129".
    for (const auto& c : cases) {
        EXPECT_EQ(MsgValue::integer(c.value).encode(), c.encoded) << c.value;
        const auto m = MsgReader::parse(oneEntryMap("v", c.encoded));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->integer("v"), c.value);
        EXPECT_EQ(m->text("v"), std::to_string(c.value));
    }
}

// The reader must take forms wider than needed: 13 stored as uint16 through int64 still reads back
// as cmdIndex 13.
TEST(MsgCodec, ReaderAcceptsWideIntegerForms) {
    for (const std::string& form :
         {bytes({0xCD, 0x00, 0x0D}), bytes({0xCE, 0, 0, 0, 0x0D}), bytes({0xCF, 0, 0, 0, 0, 0, 0, 0, 0x0D}),
          bytes({0xD0, 0x0D}), bytes({0xD1, 0, 0x0D}), bytes({0xD2, 0, 0, 0, 0x0D}),
          bytes({0xD3, 0, 0, 0, 0, 0, 0, 0, 0x0D})}) {
        const auto m = MsgReader::parse(oneEntryMap("cmdIndex", form));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->cmdIndex(), 13);
    }
}

// The string cases sit on size-class edges, for example 31 bytes still fits fixstr while 32 moves
// to the one-byte-length form.
TEST(MsgCodec, StringsAndContainersInShortestForm) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    for (const Case& c : std::vector<Case>{{0, bytes({0xA0})},
                                           {31, bytes({0xBF})},
                                           {32, bytes({0xD9, 32})},
                                           {255, bytes({0xD9, 0xFF})},
                                           {256, bytes({0xDA, 0x01, 0x00})},
                                           {65536, bytes({0xDB, 0, 1, 0, 0})}}) {
        const std::string s(c.length, 'q');
        const std::string enc = MsgValue::text(s).encode();
        EXPECT_EQ(enc, c.prefix + s) << c.length;
        const auto m = MsgReader::parse(oneEntryMap("s", enc));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->text("s"), s);
    }

    // Fifteen entries is the largest fixmap or fixarray, so the sixteenth must switch to the form
    // with a two-byte count, 0x0010.
    MsgValue map15 = MsgValue::map(), map16 = MsgValue::map();
    MsgValue arr15 = MsgValue::array(), arr16 = MsgValue::array();
    for (int i = 0; i < 16; ++i) {
        const std::string key(1, char('a' + i));
        if (i < 15) {
            map15.set(key, i);
            arr15.push(MsgValue::integer(i));
        }
        map16.set(key, i);
        arr16.push(MsgValue::integer(i));
    }
    EXPECT_EQ(map15.encode().substr(0, 1), bytes({0x8F}));
    EXPECT_EQ(map16.encode().substr(0, 3), bytes({0xDE, 0x00, 0x10}));
    EXPECT_EQ(arr15.encode().substr(0, 1), bytes({0x9F}));
    EXPECT_EQ(arr16.encode().substr(0, 3), bytes({0xDC, 0x00, 0x10}));

    EXPECT_EQ(MsgValue::nil().encode(), bytes({0xC0}));
    EXPECT_EQ(MsgValue::boolean(false).encode(), bytes({0xC2}));
    EXPECT_EQ(MsgValue::boolean(true).encode(), bytes({0xC3}));
    // Even 1.0 comes out as a full 64-bit double, never a shorter float form.
    EXPECT_EQ(MsgValue::floating(1.0).encode(), bytes({0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(MsgValue::binary("ab").encode(), bytes({0xC4, 0x02}) + "ab");
}

// A key asked for as the wrong type reads as 0 or "", never as an error, except that integers are
// turned into decimal text.
TEST(MsgCodec, ReadingRules) {
    MsgBuilder b;
    b.set("i", 42).set("neg", -7).set("s", "text").set("nested.k", "v");
    b.set("flag", MsgValue::boolean(true)).set("f", MsgValue::floating(2.5));
    const auto m = MsgReader::parse(b.encode());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->integer("missing"), 0);
    EXPECT_EQ(m->integer("s"), 0);  // text asked as integer
    EXPECT_EQ(m->integer("flag"), 0);
    EXPECT_EQ(m->integer("f"), 0);
    EXPECT_EQ(m->integer("nested"), 0);
    EXPECT_EQ(m->text("missing"), "");
    EXPECT_EQ(m->text("i"), "42");  // integer asked as text
    EXPECT_EQ(m->text("neg"), "-7");
    EXPECT_EQ(m->text("nested.k"), "v");
    EXPECT_EQ(m->text("nested.k.deeper"), "");
    EXPECT_EQ(m->text("s.k"), "");  // path through a non-map
    EXPECT_EQ(m->text("nested.missing"), "");
    EXPECT_FALSE(m->get("nested.missing").exists());
    EXPECT_TRUE(m->get("nested").isMap());
}

// Each case must be refused as a whole: empty input, a reserved byte, a truncated string, element
// counts larger than the input and nesting deep enough to exhaust recursion.
TEST(MsgCodec, NonMessagePackIsRefused) {
    const std::vector<std::string> bad = {
        "",
        bytes({0xC1}),                                // never-used byte
        bytes({0x81, 0xA8}) + "cmd",                  // cut short
        bytes({0xDD, 0xFF, 0xFF, 0xFF, 0xFF}),        // announces 4 billion elements
        bytes({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}),  // same for a map
        std::string(100000, '\x91'),                  // absurdly deep
    };
    for (const auto& payload : bad) EXPECT_FALSE(MsgReader::parse(payload)) << payload.size();

    // A root that is not a map parses; it just answers no keys.
    const auto scalar = MsgReader::parse(bytes({0x05}));
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->cmdIndex(), 0);
}

// 50 arrays in 250 bytes, each announcing 1,048,576 elements and holding the next array first;
// reserving room per announcement before checking the remaining bytes would make this costly.
TEST(MsgCodec, ManyNestedAnnouncementsStayCheap) {
    // Each nested array announces far more elements than there are bytes;
    // must be refused before any room is reserved for them.
    std::string payload;
    for (int i = 0; i < 50; ++i) payload += bytes({0xDD, 0x00, 0x10, 0x00, 0x00});
    EXPECT_FALSE(MsgReader::parse(payload));
}

TEST(MsgCodec, ConcreteMessagesRoundTrip) {
    {
        // Non-ASCII names and access words must survive as UTF-8 text.
        const auto m = MsgReader::parse(buildLogin("张三", "1024", "qmxbrtvkzplwa"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->cmdIndex(), kCmdLogin);
        const LoginRequest r = readLogin(*m);
        EXPECT_EQ(r.requestId, "login");
        EXPECT_EQ(r.userName, "张三");
        EXPECT_EQ(r.userId, "1024");
        EXPECT_EQ(r.accessWord, "qmxbrtvkzplwa");
    }
    {
        const auto m = MsgReader::parse(buildHistoryRequest("1", "190211001"));
        ASSERT_TRUE(m);
        const HistoryRequest r = readHistoryRequest(*m);
        EXPECT_EQ(r.requestId, "1");
        EXPECT_EQ(r.last, "190211001");
    }
    {
        // The negative code checks that signed integers come back through readLoginReply.
        const auto m = MsgReader::parse(buildLoginReply("login", -1, "账号已停用"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->cmdIndex(), kCmdLogin);
        const LoginReply r = readLoginReply(*m);
        EXPECT_EQ(r.requestId, "login");
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.msg, "账号已停用");
    }
    {
        const std::vector<std::string> draws = {"20190101023,37251", "20190101024,00012"};
        const auto m = MsgReader::parse(buildHistoryReply(draws));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->cmdIndex(), kCmdHistory);
        EXPECT_EQ(readHistoryReply(*m), draws);
        // An empty list and a message with no list both read as an empty vector, so callers cannot
        // tell them apart.
        const auto empty = MsgReader::parse(buildHistoryReply({}));
        ASSERT_TRUE(empty);
        EXPECT_TRUE(readHistoryReply(*empty).empty());
        EXPECT_TRUE(readHistoryReply(*MsgReader::parse(buildHeartbeat())).empty());
    }
    {
        const auto m = MsgReader::parse(buildDrawPush("20190101023,37251"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->cmdIndex(), kCmdDrawPush);
        EXPECT_EQ(readDrawPush(*m), "20190101023,37251");
    }
}

// A non-map entry gives "", and an integer data value is rendered as text, so the three entries
// read as "", "1,2" and "7".
TEST(MsgCodec, HistoryEntriesThatAreNotMapsReadEmpty) {
    MsgBuilder b;
    b.set("cmdIndex", 12)
        .set("list", MsgValue::array(
                         {MsgValue::integer(5), MsgValue::map().set("data", "1,2"), MsgValue::map().set("data", 7)}));
    const auto m = MsgReader::parse(b.encode());
    ASSERT_TRUE(m);
    EXPECT_EQ(readHistoryReply(*m), (std::vector<std::string>{"", "1,2", "7"}));
}

// historyReplyBytes plus count times the size of one entry must equal the real encoded size, so a
// reply can be sized before it is built.
TEST(MsgCodec, HistoryReplySizeIsKnownBeforehand) {
    // Across the container and string size classes.
    for (std::size_t count : {0, 1, 15, 16, 65535, 65536}) {
        for (std::size_t length : {0, 17, 31, 32, 255, 256, 65536}) {
            // Pairs that would mean more than 8 million bytes of text are skipped to keep the test
            // fast, for example 65536 entries of 256 bytes.
            if (count * length > 8'000'000) continue;
            const std::vector<std::string> texts(count, std::string(length, '7'));
            EXPECT_EQ(buildHistoryReply(texts).size(),
                      historyReplyBytes(count) + count * historyEntryBytes(texts.empty() ? "" : texts[0]))
                << count << " x " << length;
        }
    }
}

// The split happens at the first comma only, and text with no comma gives an empty issue and an
// empty number.
TEST(MsgCodec, DrawTextSplitsAtTheFirstComma) {
    struct Case {
        std::string text, issue, number;
    };
    for (const Case& c : std::vector<Case>{{"20190101023,37251", "20190101023", "37251"},
                                           {"a,b,c", "a", "b,c"},
                                           {",37251", "", "37251"},
                                           {"20190101023,", "20190101023", ""},
                                           {"2019010102337251", "", ""},
                                           {"", "", ""}}) {
        const DrawText d = splitDrawText(c.text);
        EXPECT_EQ(d.issue, c.issue) << c.text;
        EXPECT_EQ(d.number, c.number) << c.text;
    }
    EXPECT_EQ(joinDrawText("20190101023", "37251"), "20190101023,37251");
}
