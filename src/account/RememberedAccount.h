#pragma once
// The remembered account: "config.dll" in the program directory, an INI file
// with section "client":
//
//   user   the last user name that logged in
//   repwd  "1"/"0": remember the password
//   pwd    the password, encrypted with the parameter cipher under the
//          password key, or empty when it is not remembered
//   auto   "1"/"0": log in by itself at start
//
// A missing file or key reads as empty text or false. The file is created
// readable and writable by its owner only; the password never stands in it
// as plain text.

#include <filesystem>
#include <string>
#include <string_view>

namespace cf::account {

inline constexpr const char* kAccountFile = "config.dll";
inline constexpr const char* kAccountSection = "client";

struct TRememberedAccount {
    std::string user;
    std::string password;  // decrypted; empty unless repwd is set
    bool repwd = false;
    bool autoLogin = false;
};

// Reads the remembered account. A password that does not decrypt reads as
// empty; so does one whose repwd is "0". Never throws for a missing or
// unreadable file (it reads as empty).
TRememberedAccount loadRememberedAccount(const std::filesystem::path& programDir, std::string_view passwordKey);

// Writes user, repwd, pwd and auto. With remember off, pwd is empty and auto
// "0" whatever was asked. Throws StreamError when the file cannot be written
// (the old file then stays as it was).
void saveRememberedAccount(const std::filesystem::path& programDir, std::string_view user, std::string_view password,
                           bool remember, bool autoLogin, std::string_view passwordKey);

}  // namespace cf::account
