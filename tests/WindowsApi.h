#pragma once
// <windows.h> for the Windows parts of the tests, without its window part:
// its macros (DrawText, WM_CLOSE) would rename the program's own names.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOUSER
#define NOUSER
#endif
#include <windows.h>
#endif
