#!/usr/bin/env bash
# Makes the Windows installer and the portable zip from build-win64/ and
# prints their paths:
#
#   dist/chengfeng-setup-<version>.exe          NSIS, per user, no administrator
#                                               rights; /S installs silently
#   dist/chengfeng-<version>-win64-portable.zip  one folder that runs from
#                                               anywhere, keeping its files beside
#                                               the programs
#
#   scripts/windows/package.sh
#
# Builds first (scripts/windows/build.sh). Both hold the programs
# (chengfeng.exe, chengfeng-cli.exe, chengfeng-chart.exe), the Qt DLLs
# they load with the plugins platforms/qwindows.dll, styles/, imageformats/
# and tls/, nettle, libzip, zlib, the MinGW runtime, Qt's Chinese texts
# (translations/qtbase_zh_CN.qm) and the sounds. Every DLL an executable or
# plugin imports from the dependencies' prefix or MinGW is taken along (and
# what those import); the executables and DLLs are stripped.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

BUILD="$(cf_build_dir 0)"
"$HERE/build.sh"
cf_need_packages nsis zip binutils-mingw-w64-x86-64
T0=$(date +%s)

VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$VERSION" ] || cf_die "no project version in $BUILD/CMakeCache.txt"
DIST="$CF_REPO/dist"
WORK="$(mktemp -d /tmp/chengfeng-package.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
STAGE="$WORK/stage"
OBJDUMP=x86_64-w64-mingw32-objdump
STRIP=x86_64-w64-mingw32-strip

# --- the installation tree: bin/ and share/chengfeng/data/ -------------------
cmake --install "$BUILD" --prefix "$STAGE" >/dev/null
BIN="$STAGE/bin"
for p in chengfeng chengfeng-cli chengfeng-chart; do
  [ -f "$BIN/$p.exe" ] || cf_die "$p.exe was not installed"
done

PLUGINS=(platforms/qwindows.dll styles/qwindowsvistastyle.dll
         imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
         tls/qschannelbackend.dll tls/qcertonlybackend.dll)
for p in "${PLUGINS[@]}"; do
  mkdir -p "$BIN/$(dirname "$p")"
  cp "$CF_WIN_PREFIX/plugins/$p" "$BIN/$p"
done

# DLLs imported, transitively, found in these folders (system DLLs are not).
SEARCH=("$CF_WIN_PREFIX/bin" "$CF_MINGW_LIB_DIR" "$CF_MINGW_GCC_DIR")
find_dll() {
  local d
  for d in "${SEARCH[@]}"; do
    if [ -f "$d/$1" ]; then echo "$d/$1"; return 0; fi
  done
  return 1
}
queue=()
while IFS= read -r f; do queue+=("$f"); done < <(find "$BIN" -name '*.exe' -o -name '*.dll')
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  f="${queue[0]}"; queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    [ -n "${seen[$dll]:-}" ] && continue
    seen[$dll]=1
    if src="$(find_dll "$dll")"; then
      cp "$src" "$BIN/$dll"
      queue+=("$BIN/$dll")
    fi
  done < <($OBJDUMP -p "$f" | sed -n 's/^\s*DLL Name: //p')
done
for f in "${CF_MINGW_RUNTIME[@]}"; do
  [ -f "$BIN/$(basename "$f")" ] || cf_die "$(basename "$f") is not imported by any program: check the list"
done
find "$BIN" \( -name '*.exe' -o -name '*.dll' \) -exec $STRIP --strip-unneeded {} +

# --- the installer ---------------------------------------------------------------
mkdir -p "$DIST"
SETUP="$DIST/chengfeng-setup-$VERSION.exe"
rm -f "$SETUP"
( cd "$CF_REPO/packaging/windows" &&
  makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$SETUP" installer.nsi )

# --- the portable zip: the programs' folder with the sounds beside them ---------
NAME="chengfeng-$VERSION-win64"
PORT="$WORK/$NAME"
cp -r "$BIN" "$PORT"
mkdir -p "$PORT/data"
cp "$STAGE/share/chengfeng/data/"*.mp3 "$PORT/data/"
ZIP="$DIST/$NAME-portable.zip"
rm -f "$ZIP"
( cd "$WORK" && zip -qr9 "$ZIP" "$NAME" )

cf_log "packaged in $(cf_elapsed "$T0")"
echo "$SETUP"
echo "$ZIP"
