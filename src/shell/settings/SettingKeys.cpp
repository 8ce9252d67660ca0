/*
 * Builds the descriptive table of every setting key from the typed keys and answers name lookups
 * against it. Each info overload turns a key and its meaning into a KeyInfo whose default is the
 * text the settings file stores. allSettingKeys builds the table once, on its first call, and
 * every later call returns that same vector, so the pointers findSettingKey hands out stay valid
 * for the rest of the program. kindName gives the printable name of a kind.
 */
#include "shell/settings/SettingKeys.h"

#include "shell/settings/AsciiCase.h"

namespace cf::settings {

namespace {

// Booleans are stored as "1" or "0", so playsound's default true becomes "1"; Boolean keys are
// never marked secret.
KeyInfo info(BoolKey k, std::string_view meaning) {
    return {k.name, Kind::Bool, k.def ? "1" : "0", false, meaning};
}
// The integer default becomes its decimal text, for example dataport's 8883 becomes "8883";
// integer keys are never secret.
KeyInfo info(IntKey k, std::string_view meaning) {
    return {k.name, Kind::Int, std::to_string(k.def), false, meaning};
}
// Only text keys can be marked secret. The default is copied into an owned string.
KeyInfo info(TextKey k, std::string_view meaning, bool secret = false) {
    return {k.name, Kind::Text, std::string(k.def), secret, meaning};
}

}  // namespace

const std::vector<KeyInfo>& allSettingKeys() {
    using namespace keys;
    // A function-local static, so it is initialised once even with concurrent first calls. The
    // order of the entries here is the order allSettingKeys reports.
    static const std::vector<KeyInfo> table = {
        info(playsound, "sounds are played"),
        info(showpj, "trend windows show the average line"),
        info(showzb, "trend windows show the coordinate lines"),
        info(closeupdate, "automatic draw updates off: pushed draws are ignored, no history is asked after login"),
        info(taskclose, "scheduled shutdown enabled"),
        info(closeenable, "the schedule is switched off after it has run once"),
        info(closehour, "shutdown hour, 0 to 23"),
        info(closemin, "shutdown minute, 0 to 59"),
        info(autotx, "omission reminders enabled"),
        info(txsound, "reminders play a sound"),
        info(txdm, "reminder threshold value"),
        info(txcs, "reminder count value"),
        info(hidetip1, "hide the tip under the probability tab"),
        info(hidetip2, "hide the tip under the omission tab"),
        info(webapikey, "key of the web API parameter cipher (the same as the service's)", true),
        info(pwdkey, "key under which the remembered password is stored", true),
        info(accessword, "access word of the data-service login (the same as the service's)", true),
        info(apiurl1, "web API base URL, first candidate (tried at start)"),
        info(apiurl2, "web API base URL, second candidate (tried at start)"),
        info(apiurl3, "web API base URL, fallback candidate (tried 2 seconds after start)"),
        info(dataport, "data service port on the chosen web API host"),
        info(siteurl, "the product's web site; the update page lies under it"),
        info(supporturl, "the support chat page"),
        info(updatername, "file name of the updater program in the program directory, started after an update"),
    };
    return table;
}

const KeyInfo* findSettingKey(std::string_view name) {
    // A linear scan that returns the first entry ascii::equalsNoCase accepts, so "PlaySound" finds
    // playsound. The pointer points into the static table.
    for (const KeyInfo& k : allSettingKeys())
        if (ascii::equalsNoCase(k.name, name)) return &k;
    // An unknown name gives nullptr, which callers must check.
    return nullptr;
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Text: return "text";
    }
    // Reached only for a value outside the three enumerators, such as a cast integer; it falls
    // back to "text".
    return "text";
}

}  // namespace cf::settings
