/*
 * Reads and writes the remembered login in an INI file in the program directory, passing the
 * password through the parameter cipher under a given key. Saving first makes sure that a new file
 * exists with owner-only permissions, then writes all four keys in one call.
 */
#include "account/RememberedAccount.h"

#include "shell/settings/IniFile.h"
#include "webapi/ParamCipher.h"

#include <fstream>

namespace cf::account {

namespace fs = std::filesystem;

namespace {

bool isOn(const std::string& v) {
    // Only exactly "1" is on; "true" or " 1" read as off.
    return v == "1";
}

// A new file is made empty and owner-only before anything is written into
// it; the writer keeps the mode of the file it replaces.
void createPrivate(const fs::path& file) {
    std::error_code ec;
    // symlink_status does not follow links. An existing symlink, or any status other than
    // not_found (a failed query included), leaves the path untouched.
    if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) return;
    { std::ofstream(file, std::ios::binary | std::ios::app); }
    // Errors stay in ec and are not thrown, so the save goes on even when the mode could not be
    // set.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace

TRememberedAccount loadRememberedAccount(const fs::path& programDir, std::string_view passwordKey) {
    TRememberedAccount a;
    try {
        const IniFile ini(programDir / kAccountFile);
        a.user = ini.ReadString(kAccountSection, "user", "");
        a.repwd = isOn(ini.ReadString(kAccountSection, "repwd", "0"));
        a.autoLogin = isOn(ini.ReadString(kAccountSection, "auto", "0"));
        const std::string pwd = ini.ReadString(kAccountSection, "pwd", "");
        // Decrypts only when repwd is set; a stored pwd next to repwd "0" is ignored.
        if (a.repwd && !pwd.empty()) {
            try {
                a.password = webapi::decryptReply(pwd, passwordKey);
            } catch (const webapi::CipherError&) {
                // A cipher text that does not decrypt drops only the password; the user and both
                // flags stay.
                a.password.clear();
            }
        }
    } catch (...) {
        // Any other failure while reading gives a fully empty account.
        return {};
    }
    return a;
}

void saveRememberedAccount(const fs::path& programDir, std::string_view user, std::string_view password,
                           bool remember, bool autoLogin, std::string_view passwordKey) {
    std::string pwd;
    if (remember) {
        try {
            pwd = webapi::encryptParam(password, passwordKey);
        } catch (const webapi::CipherError&) {
            // A password ending in a NUL character is not kept.
            pwd.clear();
        }
    }
    const fs::path file = programDir / kAccountFile;
    createPrivate(file);
    IniFile ini(file);
    // When the cipher fails, repwd is still written as "1" next to an empty pwd, and
    // loadRememberedAccount then reads that as no password.
    ini.WriteStrings(kAccountSection, {{"user", std::string(user)},
                                       {"repwd", remember ? "1" : "0"},
                                       {"pwd", pwd},
                                       {"auto", remember && autoLogin ? "1" : "0"}});
}

}  // namespace cf::account
