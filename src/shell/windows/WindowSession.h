#pragma once
// The window session: the trend windows open when the client ended, kept in
// the program directory's "session.json" and opened again after the first
// successful login of the next start.
//
// The file is a JSON object (UTF-8), written whole and atomically at the end
// of every run that had trend windows to keep:
//
//   {"format": "chengfeng-windows", "version": 1, "active": 0,
//    "windows": [
//      {"kind": "number", "stars": 3, "way": 3, "mode": "direct",
//       "numbers": ["01234", "01234", "01234"], "zoom": 4,
//       "layout": "embedded", "visible": true,
//       "caption": "三星 后三 号码： 000 001 ...", "title": "..."},
//      {"kind": "sum", "stars": 2, "way": 2, "value": 9, "zoom": 8,
//       "layout": "floating", "frame": {"x": 20, "y": 30, "width": 640, "height": 430}}]}
//
// A window's series is its kind ("number", "sum", "span", "omission"), its
// star count and way code; a number series has its pick as "mode" and
// "numbers": "direct" with one text of digits per position of the way (1
// star: the one text of chosen digits), "group" with one text of digits, or
// "own" with the n-digit numbers themselves; the other kinds have "value",
// the sum, the span or the omission interval. "zoom" is the width of a draw
// column (1 or an even number up to 40), "layout" one of "embedded",
// "tiled", "floating", and "frame" the outer bounds of a tiled or floating
// window on the desktop. "visible" false keeps a hidden window hidden;
// "caption" and "title" are the texts of the window list and of the
// window's title line (left out: the defaults). "active" is the index of the
// window that feeds the statistics tabs (-1 or left out: none).
//
// Reading is strict: a file larger than 1 MiB, one that is not such an
// object, with another format or version, more than 64 windows, or any
// value out of its range is refused whole (TSessionError); the caller logs
// it and starts without windows.

#include "shell/windows/WindowArrange.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

inline constexpr std::uintmax_t kSessionMaxBytes = 1u << 20;
inline constexpr std::size_t kSessionMaxWindows = 64;

enum class TWinLayout { Embedded = 0, Tiled = 1, Floating = 2 };

struct TSessionWindow {
    int kind = 0;   // the series kind, as TPagePara::itype
    int stars = 0;  // iws
    int way = 0;    // iway
    int value = 0;  // iylnum of a sum, span or omission series
    // A number series: its selection as the window holds it (TPagePara::data).
    std::vector<std::string> numbers;
    int zoom = 4;
    TWinLayout layout = TWinLayout::Embedded;
    bool visible = true;
    std::optional<TWinBounds> frame;  // tiled or floating
    std::string caption;              // empty: the default caption
    std::string title;                // empty: the default title
    bool operator==(const TSessionWindow&) const = default;
};

struct TWindowSession {
    std::vector<TSessionWindow> windows;
    int active = -1;
    bool operator==(const TWindowSession&) const = default;
};

class TSessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number selection in the file's short form: "direct" rows or "group"
// digits when the list is exactly what such a pick gives, "own" otherwise.
struct TSessionPick {
    std::string mode;
    std::vector<std::string> numbers;
    bool operator==(const TSessionPick&) const = default;
};
TSessionPick ShortPick(int stars, const std::vector<std::string>& list);
// The list a pick stands for; throws TSessionError for a pick that is not
// well formed for the star count.
std::vector<std::string> ExpandSessionPick(int stars, const TSessionPick& pick);

std::string SessionToJson(const TWindowSession& session);
// Throws TSessionError naming what is wrong.
TWindowSession SessionFromJson(std::string_view text);

// The session of the file; nothing when there is no file. Throws
// TSessionError for a file that cannot be read or is refused.
std::optional<TWindowSession> ReadSessionFile(const std::filesystem::path& file);
// Writes the file atomically; throws StreamError.
void WriteSessionFile(const std::filesystem::path& file, const TWindowSession& session);

}  // namespace cf
