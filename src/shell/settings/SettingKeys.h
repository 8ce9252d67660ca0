#pragma once
// Every setting the program keeps, with its kind and default, written once.
// Code reads and writes settings through these typed keys
// (para.Get(keys::playsound)); the table behind allSettingKeys() lists them
// for the command line and the documentation.
//
// Key names are lower case; matching is case-insensitive, and a Boolean key
// also matches any line it is a prefix of, so no key may be a prefix of
// another (the tests hold the table to that).

#include "webapi/Secrets.h"

#include <string>
#include <string_view>
#include <vector>

namespace cf::settings {

struct BoolKey {
    std::string_view name;
    bool def;
};
struct IntKey {
    std::string_view name;
    int def;
};
struct TextKey {
    std::string_view name;
    std::string_view def;
};

namespace keys {
// Sound, trend display and draw updates (options dialog).
inline constexpr BoolKey playsound{"playsound", true};      // sounds are played
inline constexpr BoolKey showpj{"showpj", true};            // trend windows show the average line
inline constexpr BoolKey showzb{"showzb", true};            // trend windows show the coordinate lines
inline constexpr BoolKey closeupdate{"closeupdate", false};  // pushed draws ignored, no history asked after login
// Scheduled shutdown (options dialog).
inline constexpr BoolKey taskclose{"taskclose", false};    // scheduled shutdown enabled
inline constexpr BoolKey closeenable{"closeenable", true};  // the schedule switches itself off after one run
inline constexpr IntKey closehour{"closehour", 0};          // shutdown hour, 0 to 23
inline constexpr IntKey closemin{"closemin", 0};            // shutdown minute, 0 to 59
// Omission reminders (the reminder tab).
inline constexpr BoolKey autotx{"autotx", false};  // reminders enabled
inline constexpr BoolKey txsound{"txsound", false};  // reminders play a sound
inline constexpr IntKey txdm{"txdm", 5};            // reminder threshold value
inline constexpr IntKey txcs{"txcs", 10};           // reminder count value
// Tips under the statistics tabs.
inline constexpr BoolKey hidetip1{"hidetip1", false};  // hide the tip under the probability tab
inline constexpr BoolKey hidetip2{"hidetip2", false};  // hide the tip under the omission tab
// Keys shared with the services; change them only together with the service.
inline constexpr TextKey webapikey{"webapikey", secrets::kDefaultWebApiKey};  // web API parameter cipher key
inline constexpr TextKey pwdkey{"pwdkey", secrets::kDefaultPasswordKey};      // key of the remembered password
inline constexpr TextKey accessword{"accessword", secrets::kDefaultAccessWord};  // data-service access word
// Where the services are: three base URLs of the web API, tried at start
// (the third after 2 s; the first that answers is used for the run), and the
// data service's port on the chosen host. All on this machine by default.
inline constexpr TextKey apiurl1{"apiurl1", "http://localhost/"};       // web API base URL, first candidate
inline constexpr TextKey apiurl2{"apiurl2", "http://127.0.0.1/"};       // web API base URL, second candidate
inline constexpr TextKey apiurl3{"apiurl3", "http://127.0.0.1:9000/"};  // web API base URL, fallback after 2 s
inline constexpr IntKey dataport{"dataport", 8883};                       // data service port on the web API's host
// Web pages opened in the browser.
inline constexpr TextKey siteurl{"siteurl", "http://127.0.0.1:9000/"};            // the product's web site
inline constexpr TextKey supporturl{"supporturl", "http://127.0.0.1:9000/support"};  // the support chat page
// The updater program in the program directory, started after a new version
// has been downloaded (only when it exists).
#ifdef _WIN32
inline constexpr TextKey updatername{"updatername", "update.exe"};  // file name of the updater program
#else
inline constexpr TextKey updatername{"updatername", "chengfeng-updater"};  // file name of the updater program
#endif
}  // namespace keys

enum class Kind { Bool, Int, Text };

struct KeyInfo {
    std::string_view name;
    Kind kind;
    std::string def;  // as the settings file writes it ("1"/"0" for Booleans)
    bool secret;      // a key text: never printed by default
    std::string_view meaning;
};

// Every key, in the order above.
const std::vector<KeyInfo>& allSettingKeys();
// The key of that name (any case), or nullptr.
const KeyInfo* findSettingKey(std::string_view name);
const char* kindName(Kind kind);

}  // namespace cf::settings
