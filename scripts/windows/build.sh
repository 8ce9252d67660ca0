#!/usr/bin/env bash
# Cross-builds the project for 64-bit Windows into build-win64/: the client
# chengfeng.exe, chengfeng-cli.exe, chengfeng-chart.exe and the tests that
# apply (the service and the benchmarks are Linux-only).
#
#   scripts/windows/build.sh [--core] [CMAKE_ARGS...]
#     --core   the Qt-free part only (the core libraries, chengfeng-cli.exe
#              and their tests) into build-win64-core/; needs only
#              build-deps.sh --core
#
# Installs the Debian packages it needs and builds the dependencies' prefix
# first when it is missing (scripts/windows/build-deps.sh: about half an hour
# for Qt the first time, nothing afterwards). Configures once, then builds
# what changed, under `nice -n 10`.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

CORE=0
if [ "${1:-}" = "--core" ]; then CORE=1; shift; fi
BUILD="$(cf_build_dir "$CORE")"
T0=$(date +%s)

cf_need_packages gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  libz-mingw-w64-dev cmake ninja-build pkg-config librsvg2-bin wine wine64

# The dependencies: built once, skipped afterwards.
marker_ok() { [ -f "$CF_WIN_PREFIX/.deps/$1" ]; }
if ! marker_ok nettle || ! marker_ok libzip || ! marker_ok googletest || { [ "$CORE" = 0 ] && ! marker_ok qtbase; }; then
  deps_args=()
  [ "$CORE" = 1 ] && deps_args+=(--core)
  cf_log "building the dependencies into $CF_WIN_PREFIX"
  CF_WIN_PREFIX="$CF_WIN_PREFIX" "$HERE/build-deps.sh" "${deps_args[@]}"
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  gui=ON
  [ "$CORE" = 1 ] && gui=OFF
  cf_log "configuring $BUILD"
  nice -n 10 cmake -S "$CF_REPO" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$CF_REPO/cmake/mingw-w64-x86_64.cmake" \
    -DCF_WIN_PREFIX="$CF_WIN_PREFIX" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCF_BUILD_GUI=$gui -DCF_BUILD_BENCH=OFF -DCF_BUILD_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$HERE/wine-run.sh" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    "$@"
fi

cf_log "building in $BUILD"
nice -n 10 cmake --build "$BUILD" -j "$(nproc)"
cf_log "done in $(cf_elapsed "$T0"): $BUILD/bin"
ls "$BUILD/bin"/*.exe | sed -n '1,200p' | xargs -n1 basename | tr '\n' ' '
echo
