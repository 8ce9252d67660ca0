// chengfeng-cli account remember|show: the account the client logs in with
// by itself ("config.dll"). The password is read from standard input (one
// line, not echoed on a terminal), never from the command line, and is
// stored only encrypted.

#include "account/RememberedAccount.h"
#include "cli/Cli.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/SettingKeys.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace cf::cli {
namespace {

// One line of standard input, without its line break. On a terminal the
// typing is not echoed.
std::string readPassword(std::ostream& err) {
    std::string line;
#ifndef _WIN32
    if (::isatty(STDIN_FILENO)) {
        err << "password: " << std::flush;
        termios old{};
        const bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
        if (quiet) {
            termios silent = old;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        }
        std::getline(std::cin, line);
        if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        err << "\n";
    } else
#else
    // A console: the line is read as wide text (UTF-8 whatever the console's
    // code page), without echo.
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (in != INVALID_HANDLE_VALUE && ::GetConsoleMode(in, &mode)) {
        err << "password: " << std::flush;
        ::SetConsoleMode(in, (mode & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
        std::wstring wide;
        wchar_t buf[256];
        DWORD got = 0;
        while (::ReadConsoleW(in, buf, DWORD(std::size(buf)), &got, nullptr) && got > 0) {
            wide.append(buf, got);
            if (wide.back() == L'\n') break;
        }
        ::SetConsoleMode(in, mode);
        err << "\n";
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        line.resize(std::size_t(n > 0 ? n : 0));
        if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), line.data(), n, nullptr, nullptr);
        return line;
    } else
#endif
        std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password key of the program directory's settings, or nothing when
// the settings cannot be read.
std::optional<std::string> passwordKey(CliArgs& a) {
    TMyPara para(a.dir, TMyPara::Access::ReadOnly);
    if (para.loadError()) {
        *a.err << "chengfeng-cli: " << *para.loadError() << "\n";
        return std::nullopt;
    }
    return para.Get(settings::keys::pwdkey);
}

int accountCommand(CliArgs& a) {
    if (a.words.empty()) throw UsageError{"account needs remember or show"};
    const std::string verb = a.words[0];
    if (verb == "remember") {
        const bool autoLogin = a.takeFlag("auto");
        if (a.words.size() != 2 || a.words[1].empty()) throw UsageError{"account remember needs one user name"};
        const auto key = passwordKey(a);
        if (!key) return kExitFailure;
        const std::string password = readPassword(*a.err);
        if (password.empty()) {
            *a.err << "chengfeng-cli: no password on standard input\n";
            return kExitFailure;
        }
        account::saveRememberedAccount(a.dir, a.words[1], password, true, autoLogin, *key);
        *a.out << "remembered " << a.words[1] << (autoLogin ? ", logging in by itself" : "") << "\n";
        return kExitOk;
    }
    if (verb == "show" && a.words.size() == 1) {
        const auto key = passwordKey(a);
        if (!key) return kExitFailure;
        const account::TRememberedAccount acc = account::loadRememberedAccount(a.dir, *key);
        const nlohmann::json j = {{"user", acc.user},
                                  {"repwd", acc.repwd},
                                  {"password", !acc.password.empty()},
                                  {"auto", acc.autoLogin}};
        *a.out << j.dump() << "\n";
        return kExitOk;
    }
    throw UsageError{"bad account arguments"};
}

const CliRegistrar reg{{"account",
                        "account remember NAME [--auto]   (the password is read from standard input)\n"
                        "account show                     {\"user\":..,\"repwd\":..,\"password\":..,\"auto\":..}",
                        accountCommand,
                        {"remember"}}};

}  // namespace
}  // namespace cf::cli
