#include "platform/Utf8.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#endif

namespace cf {

std::vector<std::string> programArguments(int argc, char** argv) {
#ifdef _WIN32
    // What the programs print (exports, JSON, CSV) is the same bytes as on
    // Linux: no line ends turned into CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    int n = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (wide) {
        std::vector<std::string> out;
        for (int i = 1; i < n; ++i) {
            const int len = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string s(std::size_t(len > 0 ? len : 1), '\0');
            if (len > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), len, nullptr, nullptr);
            s.pop_back();  // the terminating NUL
            out.push_back(std::move(s));
        }
        ::LocalFree(wide);
        return out;
    }
#endif
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

}  // namespace cf
