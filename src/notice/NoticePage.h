#pragma once
// The page of a notice: the template "prompt.htm" with its placeholders
// filled in, and the private "popwin30:" addresses through which the page
// talks back to its window.

#include <string>
#include <string_view>

namespace cf {

// The page's title bar and bottom strip; the middle gets the rest.
inline constexpr int kNoticePageChrome = 32;

struct TNoticePageArgs {
    std::string rootpath;  // the folder the page and its images are written to
    int width = 0;         // page width in pixels
    int height = 0;        // page height in pixels
    std::string title;     // HTML, inserted as it is
    std::string content;   // HTML, inserted as it is (centred in the middle)
};

// Replaces every occurrence of from (matched without regard to ASCII case)
// by to, left to right; the inserted text is not searched again.
void ReplaceAllNoCase(std::string& text, std::string_view from, std::string_view to);

// The content centred in a table that fills the page's middle.
std::string WrapNoticeContent(std::string_view content);

// The template with its placeholders replaced, in this order: %rootpath%,
// %width% ("258px"), %height2% (height less kNoticePageChrome), %height%,
// %title%, %content% (wrapped). Title and content are not escaped: they are
// HTML of the caller.
std::string FillNoticePage(std::string_view templ, const TNoticePageArgs& args);

// What an address the page opens asks of the notice window.
enum class TNoticeAddress {
    Other,  // any other address: a link, opened in the browser
    Close,  // "popwin30:CloseWinow": close the notice
    Over,   // "popwin30:over": the mouse is over the page, stop closing
    Out,    // "popwin30:out": the mouse has left, start closing again
};

// The scheme and the word are matched without regard to case; a "//" after
// the colon and a "/" at the end are allowed.
TNoticeAddress ParseNoticeAddress(std::string_view url);

}  // namespace cf
