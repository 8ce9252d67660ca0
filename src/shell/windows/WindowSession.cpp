/*
 * Converts the trend-window session between TWindowSession and its JSON text, and reads and writes
 * the file. Reading checks nesting depth before parsing, then checks every field through intField,
 * textField and nameField, which throw TSessionError through refuse. Number selections are written
 * in a short form by ShortPick and turned back into full lists by ExpandSessionPick, so a session
 * written here reads back as the same list.
 */
#include "shell/windows/WindowSession.h"

#include "platform/FileIo.h"
#include "selection/NumberLists.h"
#include "selection/PickText.h"
#include "trend/PagePara.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>

namespace cf {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "chengfeng-windows";
constexpr int kVersion = 1;
constexpr std::size_t kMaxText = 4096;      // caption and title
constexpr std::size_t kMaxNumbers = 100000;  // an own pick: every 5-digit number once
constexpr int kMaxDepth = 8;                 // the file nests four levels deep

constexpr std::array<const char*, 4> kKinds = {"number", "sum", "span", "omission"};
constexpr std::array<const char*, 3> kLayouts = {"embedded", "tiled", "floating"};

// Every refusal throws TSessionError, so callers catch a single type for any rejected content.
[[noreturn]] void refuse(const std::string& what) {
    throw TSessionError(what);
}

bool allDigits(std::string_view s) {
    // An empty text is not all digits, so empty numbers and empty pick rows are refused.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The list holds n-digit texts in strictly ascending order.
bool ascendingOfLength(const std::vector<std::string>& list, int n) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Strict ordering also rules out duplicates, which ShortPick's count comparisons rely on.
        if (list[i].size() != std::size_t(n) || !allDigits(list[i])) return false;
        if (i > 0 && !(list[i - 1] < list[i])) return false;
    }
    return true;
}

// Nesting deeper than the format has is refused before parsing.
bool nestsTooDeep(std::string_view text) {
    // Brackets inside strings (escapes included) are skipped, so only real structure counts; this
    // keeps deep input from ever reaching the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

const json* field(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A missing key returns the fallback if one is given and is refused otherwise; a present key must
// be an integer inside [lo, hi].
int intField(const json& obj, const char* key, int lo, int hi, std::optional<int> fallback = std::nullopt) {
    const json* v = field(obj, key);
    if (!v) {
        if (fallback) return *fallback;
        refuse(std::string("\"") + key + "\" is missing");
    }
    if (!v->is_number_integer()) refuse(std::string("\"") + key + "\" is not an integer");
    // A huge unsigned value read as int64 could come out negative and pass the lo check, so
    // unsigned values above hi are refused first. hi is clamped to 0 before the cast so a negative
    // hi does not become a huge bound.
    const bool tooLarge = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::max(hi, 0));
    const auto n = v->get<std::int64_t>();
    if (tooLarge || n < lo || n > hi) refuse(std::string("\"") + key + "\" is out of range");
    return int(n);
}

std::string textField(const json& obj, const char* key) {
    const json* v = field(obj, key);
    // A missing text field reads as empty, which matches what windowToJson leaves out.
    if (!v) return {};
    if (!v->is_string()) refuse(std::string("\"") + key + "\" is not a text");
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > kMaxText) refuse(std::string("\"") + key + "\" is too long");
    return s;
}

template <std::size_t N>
int nameField(const json& obj, const char* key, const std::array<const char*, N>& names, std::optional<int> fallback) {
    const json* v = field(obj, key);
    if (!v) {
        if (fallback) return *fallback;
        refuse(std::string("\"") + key + "\" is missing");
    }
    if (v->is_string())
        for (std::size_t i = 0; i < N; ++i)
            if (v->get_ref<const std::string&>() == names[i]) return int(i);
    refuse(std::string("\"") + key + "\" is not one of its names");
}

bool validZoom(int w) {
    // Accepts 1, 2, 4, …, 40 and refuses odd widths above 1, such as 3.
    return w == 1 || (w >= 2 && w <= 40 && w % 2 == 0);
}

// The largest value a kind of series takes for the star count.
int maxValue(int kind, int stars) {
    switch (kind) {
        // For example, a 3-star sum series may go up to 27.
        case TPagePara::kSum: return 9 * stars;
        case TPagePara::kSpan: return 9;
        default: return 10001;  // an omission interval: at most the draws looked at, plus one
    }
}

json windowToJson(const TSessionWindow& w) {
    json j;
    // The kind is clamped into the table so writing never indexes past it; reading refuses unknown
    // names instead.
    j["kind"] = kKinds[std::size_t(std::clamp(w.kind, 0, int(kKinds.size()) - 1))];
    j["stars"] = w.stars;
    j["way"] = w.way;
    if (w.kind == TPagePara::kNumber) {
        // Number series are stored in their shortest pick form; windowFromJson expands them back
        // with ExpandSessionPick.
        TSessionPick pick = ShortPick(w.stars, w.numbers);
        j["mode"] = pick.mode;
        j["numbers"] = std::move(pick.numbers);
    } else {
        j["value"] = w.value;
    }
    j["zoom"] = w.zoom;
    j["layout"] = kLayouts[std::size_t(w.layout)];
    j["visible"] = w.visible;
    // Embedded windows have no desktop frame, so any frame they still hold is not written.
    if (w.frame && w.layout != TWinLayout::Embedded)
        j["frame"] = {{"x", w.frame->x}, {"y", w.frame->y}, {"width", w.frame->w}, {"height", w.frame->h}};
    if (!w.caption.empty()) j["caption"] = w.caption;
    if (!w.title.empty()) j["title"] = w.title;
    return j;
}

TSessionWindow windowFromJson(const json& j) {
    if (!j.is_object()) refuse("a window is not an object");
    TSessionWindow w;
    w.kind = nameField(j, "kind", kKinds, std::nullopt);
    w.stars = intField(j, "stars", 1, 5);
    w.way = intField(j, "way", 0, 5);
    // Stars and way are each range-checked first; then their pairing must be one that IsWayOf
    // accepts.
    if (!IsWayOf(w.stars, w.way)) refuse("\"way\" does not belong to the star count");
    if (w.kind == TPagePara::kNumber) {
        TSessionPick pick;
        pick.mode = textField(j, "mode");
        const json* numbers = field(j, "numbers");
        if (!numbers || !numbers->is_array()) refuse("\"numbers\" is not a list");
        if (numbers->size() > kMaxNumbers) refuse("\"numbers\" is too long");
        for (const json& n : *numbers) {
            if (!n.is_string()) refuse("\"numbers\" holds something else than texts");
            pick.numbers.push_back(n.get<std::string>());
        }
        w.numbers = ExpandSessionPick(w.stars, pick);
    } else {
        // An omission interval starts at 1 and sums and spans start at 0; the upper bound depends
        // on the kind and star count.
        w.value = intField(j, "value", w.kind == TPagePara::kOmission ? 1 : 0, maxValue(w.kind, w.stars));
    }
    // A missing zoom defaults to 4; a value inside 1..40 must still pass validZoom.
    w.zoom = intField(j, "zoom", 1, 40, 4);
    if (!validZoom(w.zoom)) refuse("\"zoom\" is not 1 or an even width up to 40");
    w.layout = TWinLayout(nameField(j, "layout", kLayouts, 0));
    if (const json* v = field(j, "visible")) {
        if (!v->is_boolean()) refuse("\"visible\" is not true or false");
        w.visible = v->get<bool>();
    }
    if (const json* f = field(j, "frame")) {
        if (!f->is_object()) refuse("\"frame\" is not an object");
        // Coordinates may be negative, as on a screen left of the primary one, but width and
        // height are at least 1.
        w.frame = TWinBounds{intField(*f, "x", -32768, 32767), intField(*f, "y", -32768, 32767),
                             intField(*f, "width", 1, 32767), intField(*f, "height", 1, 32767)};
    }
    w.caption = textField(j, "caption");
    w.title = textField(j, "title");
    return w;
}

}  // namespace

TSessionPick ShortPick(int stars, const std::vector<std::string>& list) {
    // One-star lists are always "direct" as they are. Lists that are empty, unsorted or not all
    // stars-digit numbers are kept whole as "own".
    if (stars == 1 || list.empty() || !ascendingOfLength(list, stars)) return {stars == 1 ? "direct" : "own", list};
    // Direct: the digits seen at each position, every combination of them.
    std::array<TDigitMask, 5> masks{};
    for (const std::string& s : list)
        for (int i = 0; i < stars; ++i) masks[std::size_t(i)] |= TDigitMask(1u << (s[std::size_t(i)] - '0'));
    std::size_t product = 1;
    // The list is strictly ascending and every entry lies in the product of the position masks, so
    // equal counts mean it is the full product. Example: {"12", "13", "22", "23"} gives masks
    // {1,2} and {2,3}, a product of 4, and so a direct pick.
    for (int i = 0; i < stars; ++i) product *= std::size_t(std::popcount(unsigned(masks[std::size_t(i)])));
    if (product == list.size()) {
        std::vector<std::string> rows;
        for (int i = 0; i < stars; ++i) rows.push_back(MaskDigits(masks[std::size_t(i)]));
        return {"direct", rows};
    }
    // Group: the digits d whose number "dd..d" is listed; every number with
    // one of them, and nothing else.
    TDigitMask group = 0;
    for (int d = 0; d < 10; ++d)
        if (std::binary_search(list.begin(), list.end(), std::string(std::size_t(stars), char('0' + d))))
            group |= TDigitMask(1u << d);
    std::size_t without = 1;  // the numbers without any of them
    // The count of numbers that hold no group digit is (10 - k)^stars; for 2 stars and one group
    // digit that is 81.
    for (int i = 0; i < stars; ++i) without *= std::size_t(10 - std::popcount(unsigned(group)));
    const bool allHold = std::all_of(list.begin(), list.end(), [group](const std::string& s) {
        return (DigitMask(s) & group) != 0;
    });
    // A "group" pick needs every listed number to hold a group digit and the list size to match
    // all such numbers exactly; otherwise the list stays "own".
    if (group && allHold && list.size() == PowerOf10(stars) - without) return {"group", {MaskDigits(group)}};
    return {"own", list};
}

std::vector<std::string> ExpandSessionPick(int stars, const TSessionPick& pick) {
    const auto& n = pick.numbers;
    if (stars == 1) {
        if (pick.mode != "direct" || n.size() != 1 || !allDigits(n[0])) refuse("a 1-star pick is one text of digits");
        // The single text goes through DigitMask and MaskDigits, so the stored list is that mask's
        // text and not the raw text.
        return {MaskDigits(DigitMask(n[0]))};
    }
    std::vector<std::string> list;
    if (pick.mode == "direct") {
        if (n.size() != std::size_t(stars) || !std::all_of(n.begin(), n.end(), allDigits))
            refuse("a direct pick has one text of digits per position");
        list = ExpandDirect(n);
    } else if (pick.mode == "group") {
        if (n.size() != 1 || !allDigits(n[0])) refuse("a group pick is one text of digits");
        list = ExpandGroup(stars, n[0]);
    } else if (pick.mode == "own") {
        for (const std::string& s : n)
            if (s.size() != std::size_t(stars) || !allDigits(s)) refuse("an own pick holds n-digit numbers");
        list = n;
    } else {
        refuse("\"mode\" is not direct, group or own");
    }
    // A pick that expands to nothing is refused, so a read number series always has at least one
    // number.
    if (list.empty()) refuse("the pick holds no number");
    return list;
}

std::string SessionToJson(const TWindowSession& s) {
    json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["active"] = s.active;
    j["windows"] = json::array();
    for (const TSessionWindow& w : s.windows) j["windows"].push_back(windowToJson(w));
    // Written with one-space indentation and a trailing newline.
    return j.dump(1) + "\n";
}

TWindowSession SessionFromJson(std::string_view text) {
    // Checked on the raw text before json::parse, so deeply nested input is refused without the
    // parser recursing into it.
    if (nestsTooDeep(text)) refuse("nested too deeply");
    json j;
    try {
        j = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        refuse(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) refuse("not a JSON object");
    const json* format = field(j, "format");
    if (!format || *format != kFormat) refuse("not a window session (\"format\")");
    // The version is first range-checked as an integer, then it must equal kVersion exactly.
    if (intField(j, "version", 0, 1 << 30) != kVersion) refuse("a version this program does not know");
    const json* windows = field(j, "windows");
    if (!windows || !windows->is_array()) refuse("\"windows\" is not a list");
    if (windows->size() > kSessionMaxWindows) refuse("more than 64 windows");
    TWindowSession s;
    for (const json& w : *windows) s.windows.push_back(windowFromJson(w));
    // Read after the windows because its upper bound is the last window index; if missing it is
    // -1, meaning no active window.
    s.active = intField(j, "active", -1, int(s.windows.size()) - 1, -1);
    return s;
}

std::optional<TWindowSession> ReadSessionFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload does not throw, and a failed check counts as no file.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readDataFile(file, kSessionMaxBytes);
    } catch (const StreamError& e) {
        // Read failures are rethrown as TSessionError so the caller handles one exception type for
        // both unreadable and refused files.
        refuse(e.describe());
    }
    return SessionFromJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteSessionFile(const std::filesystem::path& file, const TWindowSession& session) {
    writeFileAtomically(file, SessionToJson(session));
}

}  // namespace cf
