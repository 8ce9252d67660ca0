/*
 * Fills an HTML notice template and classifies the addresses clicked in it. FillNoticePage
 * replaces placeholders case-insensitively through ReplaceAllNoCase and wraps the content in a
 * centred full-size table; ParseNoticeAddress maps popwin30: addresses to the close, over and out
 * actions.
 */
#include "notice/NoticePage.h"

#include <algorithm>

namespace cf {

namespace {

char lower(char c) {
    // Only A to Z are folded; every other byte, including those of multibyte text, compares as it
    // is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from) {
    // from must not pass text.size(); ReplaceAllNoCase only passes 0 or the end of a match.
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), what.begin(),
                                what.end(), [](char x, char y) { return lower(x) == lower(y); });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

std::string px(int v) {
    return std::to_string(v) + "px";
}

}  // namespace

void ReplaceAllNoCase(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    std::size_t done = 0;
    // Example: text "A%X%b%x%", from "%x%", to "1": a match at 1 appends "A1" with done 4, a match
    // at 5 appends "b1" with done 8, and the empty rest gives "A1b1".
    for (std::size_t at = findNoCase(text, from, 0); at != std::string_view::npos;
         at = findNoCase(text, from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    // from is not empty, so done stays 0 only when nothing matched; the text is then left as it
    // was.
    if (done == 0) return;
    out.append(text, done, std::string::npos);
    text = std::move(out);
}

std::string WrapNoticeContent(std::string_view content) {
    std::string s =
        "<table width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"
        "<tr><td align=\"center\" valign=\"middle\">";
    s.append(content);
    s.append("</td></tr></table>");
    return s;
}

std::string FillNoticePage(std::string_view templ, const TNoticePageArgs& a) {
    std::string page(templ);
    ReplaceAllNoCase(page, "%rootpath%", a.rootpath);
    ReplaceAllNoCase(page, "%width%", px(a.width));
    ReplaceAllNoCase(page, "%height2%", px(a.height - kNoticePageChrome));
    ReplaceAllNoCase(page, "%height%", px(a.height));
    ReplaceAllNoCase(page, "%title%", a.title);
    // Inserted text is not scanned again, so placeholder-like words in the content stay as
    // written.
    ReplaceAllNoCase(page, "%content%", WrapNoticeContent(a.content));
    return page;
}

TNoticeAddress ParseNoticeAddress(std::string_view url) {
    constexpr std::string_view scheme = "popwin30:";
    if (url.size() < scheme.size() || !equalsNoCase(url.substr(0, scheme.size()), scheme))
        return TNoticeAddress::Other;
    std::string_view word = url.substr(scheme.size());
    if (word.starts_with("//")) word.remove_prefix(2);
    if (word.ends_with('/')) word.remove_suffix(1);
    if (equalsNoCase(word, "CloseWinow")) return TNoticeAddress::Close;
    if (equalsNoCase(word, "over")) return TNoticeAddress::Over;
    if (equalsNoCase(word, "out")) return TNoticeAddress::Out;
    return TNoticeAddress::Other;
}

}  // namespace cf
