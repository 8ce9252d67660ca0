#!/usr/bin/env bash
# The files a Windows chengfeng-cli.exe writes under Wine are byte for byte
# those the Linux chengfeng-cli writes from the same commands: the history
# (Data.db), the encrypted settings (soft.dll) and the remembered account
# (config.dll). The Windows side works in a program directory with Chinese
# characters and a blank in its name; what the commands print must match
# too, byte for byte.
#
#   scripts/windows/same-files.sh [--core]
#     CF_LINUX_CLI    the Linux chengfeng-cli (default build/bin/chengfeng-cli,
#                     else a Qt-free Linux build is made in build-linux-core/)
#     CF_WINEPREFIX   the Wine prefix (default: a scratch one, removed after)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

CORE=0
if [ "${1:-}" = "--core" ]; then CORE=1; shift; fi
WIN_CLI="$(cf_build_dir "$CORE")/bin/chengfeng-cli.exe"
[ -f "$WIN_CLI" ] || cf_die "$WIN_CLI is not built (scripts/windows/build.sh)"

LINUX_CLI="${CF_LINUX_CLI:-$CF_REPO/build/bin/chengfeng-cli}"
if [ ! -x "$LINUX_CLI" ]; then
  LB="$CF_REPO/build-linux-core"
  cf_log "building the Linux chengfeng-cli in $LB"
  if [ ! -f "$LB/build.ninja" ]; then
    cmake -S "$CF_REPO" -B "$LB" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCF_BUILD_GUI=OFF -DCF_BUILD_TESTS=OFF -DCF_BUILD_BENCH=OFF >/dev/null
  fi
  nice -n 10 cmake --build "$LB" --target chengfeng-cli >/dev/null
  LINUX_CLI="$LB/bin/chengfeng-cli"
fi

WORK="$(mktemp -d /tmp/chengfeng-same.XXXXXX)"
OWN_PREFIX=0
if [ -z "${CF_WINEPREFIX:-}" ]; then
  export CF_WINEPREFIX="$WORK/wine"
  OWN_PREFIX=1
fi
cleanup() {
  if [ "$OWN_PREFIX" = 1 ]; then WINEPREFIX="$CF_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true; fi
  [ -n "${CF_KEEP_WORK:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

LIN="$WORK/linux"
WIN="$WORK/乘风 数据 (Windows)"
mkdir -p "$LIN" "$WIN" "$WORK/scratch"

# The draws: a demo history made once, exported, split in two imports (the
# second appends to what is stored). Bad and repeated lines are refused alike.
"$LINUX_CLI" --dir "$WORK/scratch" history demo --count 3000 --seed 11 >/dev/null
"$LINUX_CLI" --dir "$WORK/scratch" history export > "$WORK/all.txt"
head -n 2000 "$WORK/all.txt" > "$WORK/first.txt"
{ echo "# the rest"; tail -n +2001 "$WORK/all.txt"; echo "2019021100x,12345"; sed -n 2001p "$WORK/all.txt"; } > "$WORK/second.txt"

win() { "$HERE/wine-run.sh" "$WIN_CLI" --dir "$WIN" "$@"; }
lin() { "$LINUX_CLI" --dir "$LIN" "$@"; }

run_both() {  # stdin text, then the command; prints nothing, records outputs
  local input="$1"; shift
  local n=$((++STEP))
  printf '%s' "$input" | lin "$@" >"$WORK/lin.$n.out" 2>"$WORK/lin.$n.err" && l=0 || l=$?
  printf '%s' "$input" | win "$@" >"$WORK/win.$n.out" 2>"$WORK/win.$n.err" && w=0 || w=$?
  if [ "$l" != "$w" ]; then
    echo "DIFFERENT exit codes for '$*': Linux $l, Windows $w" >&2
    cat "$WORK/win.$n.err" >&2
    FAILED=1
  fi
  if ! cmp -s "$WORK/lin.$n.out" "$WORK/win.$n.out"; then
    echo "DIFFERENT output for '$*'" >&2
    diff "$WORK/lin.$n.out" "$WORK/win.$n.out" | head -n 10 >&2
    FAILED=1
  fi
}

STEP=0
FAILED=0
T0=$(date +%s)
run_both "" history import "$WORK/first.txt"
run_both "" history import "$WORK/second.txt"
run_both "" settings set txdm 7
run_both "" settings set apiurl1 "http://127.0.0.1:9000/"
run_both "" settings set supporturl "http://127.0.0.1:9000/支持"
run_both "pässwort 乘风"$'\n' account remember 乘风用户 --auto
run_both "" history info
run_both "" history export
run_both "" settings list
run_both "" account show
run_both "" coldcheck --count 100 --min 0
run_both "" series --kind number --stars 3 --way 3 --numbers "123 456 789" --indicators

for f in Data.db soft.dll config.dll; do
  if [ ! -f "$LIN/$f" ] || [ ! -f "$WIN/$f" ]; then
    echo "MISSING $f (Linux: $(test -f "$LIN/$f" && echo yes || echo no), Windows: $(test -f "$WIN/$f" && echo yes || echo no))" >&2
    FAILED=1
  elif cmp -s "$LIN/$f" "$WIN/$f"; then
    echo "same: $f ($(stat -c %s "$LIN/$f") bytes, sha256 $(sha256sum "$LIN/$f" | cut -c1-16)…)"
  else
    echo "DIFFERENT: $f" >&2
    cmp "$LIN/$f" "$WIN/$f" >&2 || true
    FAILED=1
  fi
done
cf_log "$STEP commands on both sides in $(cf_elapsed "$T0")"
if [ "$FAILED" = 0 ]; then
  echo "same-files: Data.db, soft.dll and config.dll are byte-identical; every command printed the same"
else
  echo "same-files: FAILED" >&2
  exit 1
fi
