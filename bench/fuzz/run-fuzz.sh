#!/bin/sh
# Builds the codec fuzz target with clang and libFuzzer in its own build
# directory and runs it for the given number of seconds (default 60).
#   bench/fuzz/run-fuzz.sh [seconds]
set -eu

SECONDS_TO_RUN=${1:-60}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${CF_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found; installing clang" >&2
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update
    $SUDO apt-get install -y clang
fi

SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCF_FUZZ=ON -DCF_BUILD_GUI=OFF -DCF_BUILD_TESTS=OFF -DCF_BUILD_BENCH=ON \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN"
cmake --build "$BUILD" -j2 --target cf_fuzz_codec

# Seeds: no cuts, then a heartbeat frame; two cuts inside a login reply frame.
CORPUS=$BUILD/fuzz-corpus
mkdir -p "$CORPUS"
printf '\000\020\015\125\004\000\000\000\000\000\013\201\250cmdIndex\000' > "$CORPUS/heartbeat"
printf '\002\003\000\014\000\020\015\000\000\000\000\000\000\000\000' > "$CORPUS/empty-header"
printf '\000\203\250cmdIndex\013\251requestID\245login\246result\202\244code\377\243msg\241x' > "$CORPUS/login-reply"

mkdir -p "$BUILD/fuzz-artifacts"
exec "$BUILD/bin/cf_fuzz_codec" "$CORPUS" \
    -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$BUILD/fuzz-artifacts/" -print_final_stats=1
