// The window session file: what is written reads back the same, numbers
// are kept in the short form of their pick, and anything else than such a
// file is refused whole.

#include "TempDir.h"
#include "platform/FileIo.h"
#include "selection/NumberLists.h"
#include "shell/windows/WindowSession.h"
#include "trend/PagePara.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using cf::TSessionPick;
using cf::TSessionWindow;
using cf::TWindowSession;
using cf::TWinLayout;

namespace {

using Strings = std::vector<std::string>;

// Sets only the star count, the way and the number list, so every other field keeps its default.
TSessionWindow numberWindow(int stars, int way, Strings numbers) {
    TSessionWindow w;
    w.stars = stars;
    w.way = way;
    w.numbers = std::move(numbers);
    return w;
}

// One session that touches each short form and field the file writes: a direct pick, a group pick,
// an own pick with a tiled frame, a hidden one-star window, a floating sum window and an omission
// window with no frame. Active index 4 points at the sum window.
TWindowSession sample() {
    TWindowSession s;
    // Three rows of five digits expand to 5 * 5 * 5 = 125 numbers, which the file must write back
    // as the three rows.
    TSessionWindow direct = numberWindow(3, 3, cf::ExpandDirect({"01234", "01234", "01234"}));
    direct.caption = "三星 后三 号码： 000 001";
    direct.title = direct.caption;
    s.windows.push_back(direct);
    s.windows.push_back(numberWindow(2, 2, cf::ExpandGroup(2, "5")));
    // The repeated 1234 keeps this list from matching a direct or group pick, so it is stored as
    // its own numbers in this order.
    TSessionWindow own = numberWindow(4, 1, {"1234", "0001", "1234"});
    own.zoom = 1;
    own.layout = TWinLayout::Tiled;
    own.frame = cf::TWinBounds{640, 0, 640, 525};
    s.windows.push_back(own);
    TSessionWindow one = numberWindow(1, 3, {"0358"});
    one.visible = false;
    s.windows.push_back(one);
    TSessionWindow sum;
    sum.kind = cf::TPagePara::kSum;
    sum.stars = 3;
    sum.way = 2;
    sum.value = 27;
    sum.zoom = 40;
    sum.layout = TWinLayout::Floating;
    // A negative x must survive the round trip, since a frame may sit partly off the left of the
    // screen.
    sum.frame = cf::TWinBounds{-20, 30, 960, 525};
    sum.title = "和值：27";
    s.windows.push_back(sum);
    TSessionWindow omission = sum;
    omission.kind = cf::TPagePara::kOmission;
    omission.value = 10001;
    // The copy drops its frame, so the read-back must also tell an absent frame from a present
    // one.
    omission.frame.reset();
    s.windows.push_back(omission);
    s.active = 4;
    return s;
}

}  // namespace

TEST(WindowSession, WrittenFileReadsBackTheSame) {
    cf::test::TempDir dir;
    const auto file = dir / "session.json";
    // A missing file is not an error; it reads as no session.
    EXPECT_EQ(cf::ReadSessionFile(file), std::nullopt);  // no file: no session

    const TWindowSession s = sample();
    cf::WriteSessionFile(file, s);
    EXPECT_EQ(cf::ReadSessionFile(file), s);

    // The short forms: rows of a direct pick, the digits of a group pick,
    // the numbers of an own pick in their order; a value for the others.
    const auto j = nlohmann::json::parse(dir.read("session.json"));
    EXPECT_EQ(j["format"], "chengfeng-windows");
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["active"], 4);
    const auto& w = j["windows"];
    EXPECT_EQ(w[0]["mode"], "direct");
    EXPECT_EQ(w[0]["numbers"], nlohmann::json({"01234", "01234", "01234"}));
    EXPECT_EQ(w[0]["layout"], "embedded");
    // An embedded window writes no frame key at all.
    EXPECT_FALSE(w[0].contains("frame"));
    EXPECT_EQ(w[1]["mode"], "group");
    EXPECT_EQ(w[1]["numbers"], nlohmann::json({"5"}));
    EXPECT_EQ(w[2]["mode"], "own");
    EXPECT_EQ(w[2]["numbers"], nlohmann::json({"1234", "0001", "1234"}));
    EXPECT_EQ(w[2]["frame"], nlohmann::json({{"x", 640}, {"y", 0}, {"width", 640}, {"height", 525}}));
    EXPECT_EQ(w[3]["numbers"], nlohmann::json({"0358"}));
    EXPECT_EQ(w[3]["visible"], false);
    EXPECT_EQ(w[4]["kind"], "sum");
    EXPECT_EQ(w[4]["value"], 27);
    // Sum, span and omission windows carry a value in place of a number list.
    EXPECT_FALSE(w[4].contains("numbers"));
    EXPECT_EQ(w[5]["kind"], "omission");
}

// ShortPick chooses direct rows, group digits or the list itself. Each case also expands its
// result back and must get the exact input list, order and duplicates included. For example 13 and
// 23 become the rows 12 and 3, and expanding those rows gives 13 then 23 again.
TEST(WindowSession, PicksAreKeptShort) {
    struct Case {
        const char* name;
        int stars;
        Strings list;
        TSessionPick want;
    };
    // With its first number gone, the group list no longer equals any group expansion, so it has
    // to fall back to own.
    Strings groupLessOne = cf::ExpandGroup(2, "5");
    groupLessOne.erase(groupLessOne.begin());
    const Case cases[] = {
        {"direct", 2, {"13", "23"}, {"direct", {"12", "3"}}},
        {"every number is a direct pick", 2, cf::ExpandGroup(2, "0123456789"), {"direct", {"0123456789", "0123456789"}}},
        {"group", 3, cf::ExpandGroup(3, "07"), {"group", {"07"}}},
        {"group of every 5-digit number with a 9", 5, cf::ExpandGroup(5, "9"), {"group", {"9"}}},
        {"a group list less one", 2, groupLessOne, {"own", groupLessOne}},
        {"duplicates", 2, {"01", "01"}, {"own", {"01", "01"}}},
        {"out of order", 2, {"23", "13"}, {"own", {"23", "13"}}},
        {"one star", 1, {"0358"}, {"direct", {"0358"}}},
    };
    // Checks both directions, so a short form that loses a number or reorders the list fails here.
    for (const Case& c : cases) {
        const TSessionPick got = cf::ShortPick(c.stars, c.list);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(cf::ExpandSessionPick(c.stars, got), c.list) << c.name;
    }
}

// Only the fields the script writes are present. The rest take their defaults: no active window,
// zoom 4, visible and an empty caption. The direct rows still expand in order, from 000 to 444.
TEST(WindowSession, TheDemoFileReads) {
    // As scripts/demo.sh writes it: fields left out take their defaults.
    const TWindowSession s = cf::SessionFromJson(R"({"format": "chengfeng-windows", "version": 1,
        "windows": [{"kind": "number", "stars": 3, "way": 3, "mode": "direct",
                     "numbers": ["01234", "01234", "01234"], "layout": "embedded"}]})");
    ASSERT_EQ(s.windows.size(), 1u);
    EXPECT_EQ(s.active, -1);
    const TSessionWindow& w = s.windows[0];
    EXPECT_EQ(w.numbers.size(), 125u);
    EXPECT_EQ(w.numbers.front(), "000");
    EXPECT_EQ(w.numbers.back(), "444");
    EXPECT_EQ(w.zoom, 4);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.caption.empty());
}

// Each bad file carries the valid window first and one altered window after it. Throwing therefore
// shows that a single bad window refuses the whole file rather than being skipped.
TEST(WindowSession, OddFilesAreRefusedWhole) {
    const std::string head = R"({"format":"chengfeng-windows","version":1,"windows":[)";
    const std::string good = R"({"kind":"number","stars":2,"way":2,"mode":"direct","numbers":["1","2"]})";
    // with appends a second window after the valid one; replaced makes one textual edit to the
    // valid window's text before doing so.
    auto with = [&](const std::string& window) { return head + good + "," + window + "]}"; };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string w = good;
        w.replace(w.find(from), from.size(), to);
        return with(w);
    };
    // Sixty-five copies of the valid window, so only the count can be the cause of the refusal.
    std::string many = head;
    for (int i = 0; i < 65; ++i) many += (i ? "," : "") + good;
    many += "]}";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{\"format\":"},
        {"a list", "[]"},
        {"another format", R"({"format":"other","version":1,"windows":[]})"},
        {"a later version", R"({"format":"chengfeng-windows","version":2,"windows":[]})"},
        {"no windows", R"({"format":"chengfeng-windows","version":1})"},
        {"65 windows", many},
        {"a window that is a number", with("7")},
        {"an unknown kind", replaced("number", "numbr")},
        {"6 stars", replaced("\"stars\":2", "\"stars\":6")},
        {"stars as a fraction", replaced("\"stars\":2", "\"stars\":2.5")},
        {"stars as a text", replaced("\"stars\":2", "\"stars\":\"2\"")},
        {"a way of another star count", replaced("\"way\":2", "\"way\":3")},
        {"a huge way", replaced("\"way\":2", "\"way\":18446744073709551615")},
        {"an unknown mode", replaced("direct", "straight")},
        {"one row short", replaced("[\"1\",\"2\"]", "[\"1\"]")},
        {"a row without digits", replaced("[\"1\",\"2\"]", "[\"1\",\"\"]")},
        {"a letter in a row", replaced("[\"1\",\"2\"]", "[\"1\",\"2a\"]")},
        {"an own number too long", replaced("\"direct\",\"numbers\":[\"1\",\"2\"]", "\"own\",\"numbers\":[\"123\"]")},
        {"an empty own pick", replaced("\"direct\",\"numbers\":[\"1\",\"2\"]", "\"own\",\"numbers\":[]")},
        {"numbers that are not texts", replaced("[\"1\",\"2\"]", "[1,2]")},
        {"a zoom of 3", replaced("}", ",\"zoom\":3}")},
        {"a zoom of 42", replaced("}", ",\"zoom\":42}")},
        {"an unknown layout", replaced("}", ",\"layout\":\"stacked\"}")},
        {"visible as a number", replaced("}", ",\"visible\":1}")},
        {"a frame without height", replaced("}", ",\"frame\":{\"x\":0,\"y\":0,\"width\":9}}")},
        {"a frame of no width", replaced("}", ",\"frame\":{\"x\":0,\"y\":0,\"width\":0,\"height\":9}}")},
        {"a caption too long", replaced("}", ",\"caption\":\"" + std::string(5000, 'x') + "\"}")},
        {"a caption not in UTF-8", replaced("}", ",\"caption\":\"\xC3\x28\"}")},
        {"a sum above 9 per star", with(R"({"kind":"sum","stars":2,"way":1,"value":19})")},
        {"a span without value", with(R"({"kind":"span","stars":2,"way":1})")},
        {"an omission interval of 0", with(R"({"kind":"omission","stars":1,"way":5,"value":0})")},
        {"an active window beyond the list", head + good + R"(],"active":1})"},
        {"nested deeply", head + std::string(100000, '[') + std::string(100000, ']') + "]}"},
    };
    // The error must be TSessionError itself, so parse errors from the JSON library or range
    // errors must be turned into it.
    for (const auto& c : cases) EXPECT_THROW(cf::SessionFromJson(c.text), cf::TSessionError) << c.name;
    // The good window alone, for contrast, reads.
    EXPECT_NO_THROW(cf::SessionFromJson(with(good)));
}

TEST(WindowSession, FilesTooLargeOrNotRegularAreRefused) {
    cf::test::TempDir dir;
    // A valid session padded with blanks past 1 MiB.
    const std::string text = cf::SessionToJson(sample());
    // The JSON stays valid and only its size is wrong, padding by the whole limit so the total is
    // surely over it.
    dir.write("session.json", text + std::string(cf::kSessionMaxBytes, ' '));
    EXPECT_THROW(cf::ReadSessionFile(dir / "session.json"), cf::TSessionError);
    std::filesystem::remove(dir / "session.json");
    std::filesystem::create_directory(dir / "session.json");
    // A directory at the same path is refused as well; the path is removed between cases so each
    // one starts clean.
    EXPECT_THROW(cf::ReadSessionFile(dir / "session.json"), cf::TSessionError);
    std::filesystem::remove(dir / "session.json");
#ifndef _WIN32
    // A FIFO is refused at once, without waiting for a writer.
    ASSERT_EQ(::mkfifo((dir / "session.json").c_str(), 0600), 0);
    // Opening a FIFO for reading would block until a writer appears, so this call must fail before
    // any such open for the test to finish.
    EXPECT_THROW(cf::ReadSessionFile(dir / "session.json"), cf::TSessionError);
#endif
}
