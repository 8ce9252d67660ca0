/*
 * Turns one text command into a TMediaCommand in two steps. words splits the text into words at
 * blanks, keeping each double-quoted run whole. parseMediaCommand then matches the lowercased
 * first word and checks the exact word count and keyword positions for that verb. lower and number
 * are helpers for matching keywords in any case and for reading non-negative whole numbers. Any
 * mismatch gives nullopt, never a partly filled command.
 */
#include "platform/MediaCommand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace cf {
namespace {

// Words separated by blanks; a word may be a quoted text holding blanks.
// Nothing when a quotation mark is not closed.
std::optional<std::vector<std::string>> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            // An unclosed quotation mark fails the whole split, so `open "a b alias x` is refused
            // rather than read as loose words.
            if (end == std::string_view::npos) return std::nullopt;
            out.emplace_back(text.substr(i + 1, end - i - 1));
            // No blank is needed after the closing mark: `"a"b` gives the words "a" and "b". `""`
            // gives an empty word.
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !blank(text[i])) ++i;
            out.emplace_back(text.substr(start, i - start));
        }
    }
    return out;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::optional<std::int64_t> number(const std::string& s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters, overflow and negative values are refused: "12ms" and "-5" both give
    // nothing.
    if (ec != std::errc{} || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

}  // namespace

std::optional<TMediaCommand> parseMediaCommand(std::string_view text) {
    using Verb = TMediaCommand::Verb;
    auto w = words(text);
    // Every verb needs at least a second word (the file or the alias), so fewer than two words
    // cannot be a command.
    if (!w || w->size() < 2) return std::nullopt;
    std::vector<std::string>& v = *w;
    const std::string verb = lower(v[0]);
    TMediaCommand c;

    if (verb == "open") {
        // open <file> [type <type>] alias <alias>
        c.verb = Verb::Open;
        c.file = v[1];
        std::size_t k = 2;
        // k + 1 < size makes sure a word follows "type". For `open f type mpegvideo alias s` (6
        // words) k ends at 4, and the next check needs exactly k + 2 = 6 words.
        if (k + 1 < v.size() && lower(v[k]) == "type") {
            c.type = v[k + 1];
            k += 2;
        }
        // Exactly "alias" and a name must follow. An extra word, a missing alias or an empty file
        // (from `""`) is refused.
        if (v.size() != k + 2 || lower(v[k]) != "alias" || c.file.empty()) return std::nullopt;
        c.alias = v[k + 1];
        return c;
    }

    // For every verb but open, the second word is the alias.
    c.alias = v[1];
    static const std::pair<const char*, Verb> plain[] = {
        {"close", Verb::Close}, {"play", Verb::Play}, {"stop", Verb::Stop}, {"pause", Verb::Pause},
        {"resume", Verb::Resume}};
    for (const auto& [name, kind] : plain)
        if (verb == name) {
            if (v.size() != 2) return std::nullopt;
            c.verb = kind;
            return c;
        }
    if (verb == "seek") {
        if (v.size() != 4 || lower(v[2]) != "to") return std::nullopt;
        const auto to = number(v[3]);
        if (!to) return std::nullopt;
        c.verb = Verb::Seek;
        c.value = *to;
        return c;
    }
    if (verb == "status") {
        if (v.size() != 3) return std::nullopt;
        c.item = lower(v[2]);
        // item is kept lowercased, so callers compare it with the lowercase names only.
        if (c.item != "length" && c.item != "position" && c.item != "volume" && c.item != "mode") return std::nullopt;
        c.verb = Verb::Status;
        return c;
    }
    if (verb == "set") {
        if (v.size() != 5 || lower(v[2]) != "time" || lower(v[3]) != "format") return std::nullopt;
        const std::string unit = lower(v[4]);
        if (unit != "milliseconds" && unit != "ms") return std::nullopt;
        c.verb = Verb::Set;
        // Both spellings of the unit become the same item text.
        c.item = "time format milliseconds";
        return c;
    }
    if (verb == "setaudio") {
        if (v.size() != 5 || lower(v[2]) != "volume" || lower(v[3]) != "to") return std::nullopt;
        const auto vol = number(v[4]);
        // 0 through 1000 are accepted; 1001 is refused.
        if (!vol || *vol > 1000) return std::nullopt;
        c.verb = Verb::SetAudio;
        c.value = *vol;
        return c;
    }
    return std::nullopt;
}

}  // namespace cf
