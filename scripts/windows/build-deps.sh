#!/usr/bin/env bash
# Builds the Windows (x86_64-w64-mingw32) dependencies of the client into one
# prefix, from Debian's own source packages, for cross-compiling with
# cmake/mingw-w64-x86_64.cmake and testing under Wine:
#
#   Qt 6 qtbase   Core Gui Widgets Network Test (+ Sql Xml Concurrent, cheap;
#                 no PrintSupport, OpenGL, DBus), qwindows/qoffscreen/qminimal
#                 platforms, windowsvista style, schannel TLS; DLLs
#   Qt 6 qtsvg    Svg and the svg image plugin; optional: missing sources or a
#                 failed build only warn (the archive mirror here serves the
#                 qt6-svg .dsc but not its tarballs)
#   nettle        libnettle + libhogweed (Ed25519) with mini-gmp; DLLs
#   libzip        with MinGW's zlib (libz-mingw-w64-dev); DLL
#   GoogleTest    gtest/gmock, static
#
# msgpack-cxx and nlohmann-json are header-only: the Linux packages' headers
# are linked into the prefix, nothing is built.
#
# Usage: scripts/windows/build-deps.sh [--core]   (as root, or with sudo)
#   --core          only nettle, libzip and GoogleTest (no Qt): what the
#                   Qt-free libraries, chengfeng-cli and their tests need
#                   (CI; under a minute on two cores)
#   CF_WIN_PREFIX   install prefix         (default /opt/chengfeng-win64)
#   CF_WIN_SRC      sources and build dirs (default $CF_WIN_PREFIX-src)
#   CF_WIN_JOBS     parallel jobs, at most 2 (default 2)
#   CF_WIN_SKIP_SVG set to 1 to leave qtsvg out
#
# Idempotent: each piece leaves a marker in $CF_WIN_PREFIX/.deps/ and is
# skipped while its marker and its installed library are there. Delete the
# marker to rebuild one piece. Builds run under `nice -n 19`.
set -euo pipefail

CORE_ONLY=0
for arg in "$@"; do
  case "$arg" in
    --core) CORE_ONLY=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "build-deps: unknown option $arg (try --help)" >&2; exit 2 ;;
  esac
done

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/../.." && pwd)"
PREFIX="${CF_WIN_PREFIX:-/opt/chengfeng-win64}"
SRC="${CF_WIN_SRC:-$PREFIX-src}"
JOBS="${CF_WIN_JOBS:-2}"
if [ "$JOBS" -gt 2 ]; then JOBS=2; fi
if [ "$JOBS" -lt 1 ]; then JOBS=1; fi
HOST=x86_64-w64-mingw32
MARKERS="$PREFIX/.deps"
NICE=(nice -n 19)

log() { echo "[build-deps $(date +%H:%M:%S)] $*"; }
die() { echo "[build-deps] error: $*" >&2; exit 1; }

case "$PREFIX" in
  /*) ;;
  *) die "CF_WIN_PREFIX must be an absolute path" ;;
esac
case "$SRC/" in
  "$REPO"/*) die "the work directory $SRC lies inside the repository" ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages ---------------------------------------------------------
PACKAGES=(
  # Cross compilers (posix thread model only, so the plain names mean posix)
  # and MinGW's zlib for libzip.
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  # Build tools; dpkg-dev unpacks the source packages.
  build-essential cmake ninja-build pkg-config m4 perl dpkg-dev
  # Header-only libraries used as they are.
  libmsgpack-cxx-dev nlohmann-json3-dev
  # Sources of GoogleTest (else apt-get source googletest is used).
  googletest
  # Running and packaging the Windows build.
  wine wine64 nsis
)

if [ "$CORE_ONLY" = 0 ]; then
  # The host Qt of the same version supplies moc, rcc, uic.
  PACKAGES+=(qt6-base-dev qt6-base-dev-tools)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- deb-src entry for bookworm main ----------------------------------------
# Modelled on the existing deb entry (same archive, same keyring).
have_sources() {
  local p
  local wanted=(nettle libzip)
  [ "$CORE_ONLY" = 1 ] || wanted+=(qt6-base)
  for p in "${wanted[@]}"; do
    apt-cache showsrc "$p" 2>/dev/null | grep -q '^Package:' || return 1
  done
}

# Prints "URIS|SIGNED_BY" of the first deb entry for bookworm main.
model_entry() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = uris = suites = comps = sb = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^[ \t]*#/) continue
          if (match(line, /^Types:[ \t]*/))      types = substr(line, RLENGTH + 1)
          if (match(line, /^URIs:[ \t]*/))       uris = substr(line, RLENGTH + 1)
          if (match(line, /^Suites:[ \t]*/))     suites = substr(line, RLENGTH + 1)
          if (match(line, /^Components:[ \t]*/)) comps = substr(line, RLENGTH + 1)
          if (match(line, /^Signed-By:[ \t]*/))  sb = substr(line, RLENGTH + 1)
          if (match(line, /^Enabled:[ \t]*/))    enabled = substr(line, RLENGTH + 1)
        }
        if (enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ / bookworm / &&
            (" " comps " ") ~ / main /) { print uris "|" sb; exit }
      }' "$f"
  done | head -n1 || true
  # One-line format: deb [signed-by=KEY] URI bookworm main ...
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" {
      sb = ""; i = 2
      if ($2 ~ /^\[/) {
        while (i <= NF) {
          if ($i ~ /signed-by=/) { sb = $i; sub(/.*signed-by=/, "", sb); sub(/\]$/, "", sb) }
          if ($i ~ /\]$/) { i++; break }
          i++
        }
      }
      if ($(i + 1) == "bookworm") {
        for (j = i + 2; j <= NF; j++) if ($j == "main") { print $i "|" sb; exit }
      }
    }' | head -n1 || true
}

if ! have_sources; then
  $SUDO apt-get update -qq
fi
if ! have_sources; then
  entry="$(model_entry | head -n1)" || true
  uris="${entry%%|*}"
  signed_by="${entry#*|}"
  [ -n "$uris" ] || uris="http://deb.debian.org/debian"
  [ -n "$signed_by" ] || signed_by="/usr/share/keyrings/debian-archive-keyring.gpg"
  log "adding deb-src entry: $uris bookworm main"
  $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uris
Suites: bookworm
Components: main
Signed-By: $signed_by
EOF
  $SUDO apt-get update -qq
  have_sources || die "apt-get source still finds no source packages"
fi

# --- helpers -----------------------------------------------------------------
mkdir -p "$PREFIX" "$SRC" "$MARKERS"

# The toolchain file used by every build here is the prefix's own copy, with
# this prefix as its default: Qt records the file's path for qt-cmake, and
# that must not point into a work tree.
TOOLCHAIN="$PREFIX/share/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$(dirname "$TOOLCHAIN")"
sed "s|set(CF_WIN_PREFIX /opt/chengfeng-win64)|set(CF_WIN_PREFIX $PREFIX)|" \
  "$REPO/cmake/mingw-w64-x86_64.cmake" > "$TOOLCHAIN.new"
if cmp -s "$TOOLCHAIN.new" "$TOOLCHAIN"; then rm -f "$TOOLCHAIN.new"; else mv "$TOOLCHAIN.new" "$TOOLCHAIN"; fi
export CF_WIN_PREFIX="$PREFIX"

# Unpacks source package $1 under $SRC/$1 (once) and prints its directory.
source_dir() {
  local pkg="$1" dir
  mkdir -p "$SRC/$pkg"
  dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d ! -name build | head -n1)"
  if [ -z "$dir" ]; then
    (cd "$SRC/$pkg" && apt-get source -qq "$pkg" >&2) || die "apt-get source $pkg failed"
    dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d ! -name build | head -n1)"
  fi
  [ -n "$dir" ] || die "no source directory for $pkg"
  echo "$dir"
}

done_already() {  # name, installed file
  [ -f "$MARKERS/$1" ] && [ -e "$2" ]
}

mark_done() {  # name, description
  printf '%s\nbuilt %s\n' "$2" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" > "$MARKERS/$1"
}

TIMES=()
report_time() {  # name, start seconds
  local s=$(( $(date +%s) - $2 ))
  local t; t="$(printf '%dm%02ds' $((s / 60)) $((s % 60)))"
  log "$1 took $t"
  TIMES+=("$1: $t")
}

cmake_cross() {  # cmake configure with the toolchain and prefix
  "${NICE[@]}" cmake -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCF_WIN_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release "$@"
}

build_install() {  # cmake build dir
  "${NICE[@]}" cmake --build "$1" --parallel "$JOBS"
  "${NICE[@]}" cmake --install "$1"
}

# --- header-only libraries ---------------------------------------------------
# Only these headers (not the whole of /usr/include, which would hide
# MinGW's C library) are made visible to the cross build.
link_headers() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"
  ln -sfn /usr/include/msgpack "$PREFIX/include/msgpack"
  ln -sfn /usr/include/msgpack.hpp "$PREFIX/include/msgpack.hpp"
  # nlohmann_jsonTargets.cmake finds its include folder relative to itself,
  # so through this link it names $PREFIX/include.
  ln -sfn /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/nlohmann_json"
}
link_headers

# --- nettle + hogweed ---------------------------------------------------------
build_nettle() {
  if done_already nettle "$PREFIX/lib/pkgconfig/hogweed.pc"; then
    log "nettle: already built"; return
  fi
  local t0; t0=$(date +%s)
  local src; src="$(source_dir nettle)"
  local bld="$SRC/nettle/build"
  log "nettle: building $(basename "$src")"
  # Debian's fPIC patch touches aclocal.m4 together with configure; without
  # this, make install wants to run autoheader for an unchanged config.h.in.
  if [ "$src/aclocal.m4" -nt "$src/stamp-h.in" ]; then
    touch "$src/config.h.in" "$src/stamp-h.in"
  fi
  rm -rf "$bld"; mkdir -p "$bld"
  (
    cd "$bld"
    "${NICE[@]}" "$src/configure" --host=$HOST --prefix="$PREFIX" \
      CC=$HOST-gcc-posix CXX=$HOST-g++-posix \
      --enable-mini-gmp --enable-shared --disable-static \
      --disable-documentation --disable-openssl
    "${NICE[@]}" make -j"$JOBS"
    "${NICE[@]}" make install
  )
  mark_done nettle "$(basename "$src") --enable-mini-gmp --enable-shared --disable-static"
  report_time nettle "$t0"
}

# --- libzip --------------------------------------------------------------------
build_libzip() {
  if done_already libzip "$PREFIX/lib/pkgconfig/libzip.pc"; then
    log "libzip: already built"; return
  fi
  local t0; t0=$(date +%s)
  local src; src="$(source_dir libzip)"
  local bld="$SRC/libzip/build"
  log "libzip: building $(basename "$src")"
  rm -rf "$bld"
  cmake_cross -S "$src" -B "$bld" \
    -DBUILD_SHARED_LIBS=ON \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  build_install "$bld"
  mark_done libzip "$(basename "$src") shared, zlib from /usr/$HOST, Windows crypto"
  report_time libzip "$t0"
}

# --- GoogleTest -----------------------------------------------------------------
build_gtest() {
  if done_already googletest "$PREFIX/lib/cmake/GTest/GTestConfig.cmake"; then
    log "googletest: already built"; return
  fi
  local t0; t0=$(date +%s)
  local src
  if [ -f /usr/src/googletest/CMakeLists.txt ]; then
    src=/usr/src/googletest
  else
    src="$(source_dir googletest)"
  fi
  local bld="$SRC/googletest/build"
  log "googletest: building from $src"
  rm -rf "$bld"; mkdir -p "$SRC/googletest"
  cmake_cross -S "$src" -B "$bld" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  build_install "$bld"
  mark_done googletest "$src static, gmock included"
  report_time googletest "$t0"
}

# --- Qt qtbase -----------------------------------------------------------------
QT_OPTIONS=(
  -release -shared
  -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-openssl -schannel -no-zstd
  -no-sql-sqlite -no-sql-odbc -no-sql-mysql -no-sql-psql -no-sql-ibase -no-sql-oci -no-sql-db2
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
  -no-feature-androiddeployqt -no-feature-printsupport
)

build_qtbase() {
  if done_already qtbase "$PREFIX/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake"; then
    log "qtbase: already built"; return
  fi
  local t0; t0=$(date +%s)
  local src; src="$(source_dir qt6-base)"
  local bld="$SRC/qt6-base/build"
  log "qtbase: configuring $(basename "$src")"
  mkdir -p "$bld"
  (
    cd "$bld"
    if [ ! -f build.ninja ]; then
      rm -rf "$bld"/*
      "${NICE[@]}" "$src/configure" -prefix "$PREFIX" "${QT_OPTIONS[@]}" \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCF_WIN_PREFIX="$PREFIX" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
      # Debian's tarball has no wintab.h (3rdparty) and MinGW has none either:
      # no tablet events on Windows.
      "${NICE[@]}" cmake -DFEATURE_tabletevent=OFF .
    fi
    log "qtbase: building (about half an hour on 2 cores)"
    "${NICE[@]}" cmake --build . --parallel "$JOBS"
    "${NICE[@]}" cmake --install .
  )
  mark_done qtbase "$(basename "$src") ${QT_OPTIONS[*]} -DFEATURE_tabletevent=OFF"
  report_time qtbase "$t0"
}

# --- Qt qtsvg (optional) -----------------------------------------------------------
build_qtsvg() {
  if [ "${CF_WIN_SKIP_SVG:-0}" = 1 ]; then
    log "qtsvg: left out (CF_WIN_SKIP_SVG=1)"; return
  fi
  if done_already qtsvg "$PREFIX/plugins/imageformats/qsvg.dll"; then
    log "qtsvg: already built"; return
  fi
  local t0; t0=$(date +%s)
  local src
  # Optional: the archive mirror may lack its tarballs (seen here: 404 for
  # qt6-svg_6.4.2.orig.tar.xz while the .dsc downloads).
  if ! src="$(source_dir qt6-svg)"; then
    log "warning: no qt6-svg sources; qtsvg left out (the svg image plugin is missing)"
    TIMES+=("qtsvg: no sources")
    return
  fi
  local bld="$SRC/qt6-svg/build"
  log "qtsvg: building $(basename "$src")"
  rm -rf "$bld"
  if "${NICE[@]}" cmake -G Ninja -S "$src" -B "$bld" \
       -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
       -DCF_WIN_PREFIX="$PREFIX" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
       -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
     && build_install "$bld"; then
    mark_done qtsvg "$(basename "$src")"
    report_time qtsvg "$t0"
  else
    log "warning: qtsvg failed; the client runs without SVG icons until it is fixed"
    TIMES+=("qtsvg: FAILED")
  fi
}

T_ALL=$(date +%s)
build_nettle
build_libzip
build_gtest
if [ "$CORE_ONLY" = 0 ]; then
  build_qtbase
  build_qtsvg
fi

log "prefix $PREFIX ready"
for t in "${TIMES[@]}"; do echo "  $t"; done
report_time "all" "$T_ALL"
