#pragma once
// Whether this Windows program runs under Wine, where a few of Windows'
// services are incomplete (serving TLS with a certificate loaded from PEM
// through schannel, for one): the tests of those say so and skip.

#include "WindowsApi.h"

namespace cf::test {

inline bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

}  // namespace cf::test
