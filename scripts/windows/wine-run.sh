#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, headless and quiet: what
# ctest runs every test program through (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   scripts/windows/wine-run.sh [--prefix WINEPREFIX] PROGRAM.exe [ARGS...]
#
# The Wine prefix is a scratch one (default $CF_WINEPREFIX, else
# /tmp/chengfeng-wine-$UID), made on first use, never the user's ~/.wine.
# Windows finds the Qt, nettle, libzip and MinGW DLLs through WINEPATH. Qt
# programs take the offscreen platform and write their messages (and Qt
# Test its report) to the standard streams rather than the debugger's
# output, and offscreen takes its fonts (WenQuanYi Micro Hei, DejaVu Sans,
# as fontconfig gives the Linux tests) from a folder: all three are set in
# the prefix's user environment, as Wine does not hand QT_* variables of
# the caller to Windows programs.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

if [ "${1:-}" = "--prefix" ]; then
  export WINEPREFIX="$2"
  shift 2
else
  export WINEPREFIX="${CF_WINEPREFIX:-/tmp/chengfeng-wine-$(id -u)}"
fi
[ $# -ge 1 ] || { echo "usage: $0 [--prefix WINEPREFIX] PROGRAM.exe [ARGS...]" >&2; exit 2; }

export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPATH="$CF_WIN_PREFIX/bin;$CF_MINGW_LIB_DIR;$CF_MINGW_GCC_DIR${WINEPATH:+;$WINEPATH}"
unset DISPLAY WAYLAND_DISPLAY || true
[ -n "${CF_WINE_DISPLAY:-}" ] && export DISPLAY="$CF_WINE_DISPLAY"

# The prefix is made once; two runs that start together wait for each other.
if [ ! -f "$WINEPREFIX/.chengfeng-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.chengfeng-ready" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
      wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
      # The offscreen platform on Windows reads font files from one folder:
      # the same families the Linux tests get from fontconfig.
      mkdir -p "$WINEPREFIX/cf-fonts"
      for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf; do
        [ -f "$f" ] && ln -sf "$f" "$WINEPREFIX/cf-fonts/"
      done
      wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winepath -w "$WINEPREFIX/cf-fonts")" /f >/dev/null 2>&1
      wineserver -w || true
      touch "$WINEPREFIX/.chengfeng-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec wine "$@"
