#!/usr/bin/env bash
# Installs the Windows client from its installer into a scratch Wine prefix
# and runs it against chengfeng-service on Linux, on loopback, as
# scripts/demo.sh does for the Linux client: the same demo history (seed 7),
# the account demo/demo1234 remembered with automatic login, a 3-star 后三
# trend window from session.json. Under Xvfb (1280x860) it waits for the
# first pushed draw and saves a screenshot of the screen:
#
#   scripts/windows/try-client.sh        prints the path of dist/windows-screenshot.png
#
# Needs the installer (scripts/windows/package.sh) and the Linux build's
# chengfeng-service, chengfeng-cli and chengfeng-screenshot (build/bin/).
# Wine gets a CJK font (WenQuanYi Micro Hei) in the prefix's Fonts folder.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

cf_need_packages wine wine64 xvfb xauth fonts-wqy-microhei
LBIN="${CF_LINUX_BIN:-$CF_REPO/build/bin}"
for p in chengfeng-service chengfeng-screenshot; do
  [ -x "$LBIN/$p" ] || cf_die "$LBIN/$p is not built (scripts/build.sh)"
done
VERSION="$(sed -n 's/^project(chengfeng VERSION \([0-9.]*\).*/\1/p' "$CF_REPO/CMakeLists.txt")"
SETUP="$CF_REPO/dist/chengfeng-setup-$VERSION.exe"
[ -f "$SETUP" ] || cf_die "$SETUP is missing (scripts/windows/package.sh)"
OUT="$CF_REPO/dist/windows-screenshot.png"

WORK="$(mktemp -d /tmp/chengfeng-try.XXXXXX)"
export WINEPREFIX="$WORK/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
PIDS=()
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${CF_KEEP_WORK:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

# --- a display ------------------------------------------------------------------
: >"$WORK/display"
Xvfb -displayfd 5 -screen 0 1280x860x24 -nolisten tcp -br 5>"$WORK/display" 2>"$WORK/xvfb.log" &
PIDS+=($!)
for _ in $(seq 1 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || cf_die "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"

# --- the prefix, a CJK font, the installation ------------------------------------
wineboot --init >/dev/null 2>&1
ln -sf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc"
# The client's log on its standard error (not the debugger's output).
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v QT_LOGGING_RULES /d 'cf.net.info=true;cf.webapi.info=true;cf.shell.info=true' /f >/dev/null 2>&1
wineserver -w
cf_log "installing $SETUP /S"
wine "$SETUP" /S >/dev/null 2>&1
wineserver -w
INST="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/chengfeng"
[ -f "$INST/bin/chengfeng.exe" ] || cf_die "the installer left no $INST/bin/chengfeng.exe"
LNK="$(find "$WINEPREFIX/drive_c/users" -name '乘风彩票趋势分析.lnk' | head -1)"
cf_log "installed: $(winepath -w "$INST"); shortcut: ${LNK:-(none)}"
CLI=(wine "$INST/bin/chengfeng-cli.exe")

# --- the service on loopback ----------------------------------------------------
printf 'demo1234\n' | "$LBIN/chengfeng-service" --db "$WORK/service.db" --bind 127.0.0.1 \
  --http-port 0 --data-port 0 --add-user demo --demo-history 3000 --demo-interval 10 --seed 7 \
  >"$WORK/service.out" 2>"$WORK/service.log" &
PIDS+=($!)
for _ in $(seq 1 50); do grep -q '^listening' "$WORK/service.out" 2>/dev/null && break; sleep 0.2; done
listening="$(head -1 "$WORK/service.out")"
[[ "$listening" == listening* ]] || cf_die "the service did not start: $(cat "$WORK/service.log")"
http_port=$(sed -E 's/.*http=[^ ]*:([0-9]+).*/\1/' <<<"$listening")
data_port=$(sed -E 's/.*data=[^ ]*:([0-9]+).*/\1/' <<<"$listening")
cf_log "service: $listening"

# --- the installed client's files (in %LOCALAPPDATA%\chengfeng), by its own CLI -
"${CLI[@]}" history demo --count 3000 --seed 7 >/dev/null 2>&1
for key in apiurl1 apiurl2 apiurl3; do "${CLI[@]}" settings set "$key" "http://127.0.0.1:$http_port/" >/dev/null 2>&1; done
"${CLI[@]}" settings set dataport "$data_port" >/dev/null 2>&1
printf 'demo1234\n' | "${CLI[@]}" account remember demo --auto >/dev/null 2>&1
DATA="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/chengfeng"
[ -f "$DATA/Data.db" ] || cf_die "the installed chengfeng-cli wrote nothing in $DATA"
cat >"$DATA/session.json" <<'JSON'
{"format": "chengfeng-windows", "version": 1, "active": 0,
 "windows": [{"kind": "number", "stars": 3, "way": 3, "mode": "direct",
              "numbers": ["01234", "01234", "01234"], "zoom": 4, "layout": "embedded"}]}
JSON
cf_log "program directory $(winepath -w "$DATA"): $(ls "$DATA" | tr '\n' ' ')"

# --- the client -----------------------------------------------------------------
wine "$INST/bin/chengfeng.exe" >"$WORK/client.out" 2>"$WORK/client.log" &
PIDS+=($!)
for _ in $(seq 1 300); do
  grep -q 'draw pushed:' "$WORK/client.log" 2>/dev/null && break
  sleep 0.2
done
if grep -q 'draw pushed:' "$WORK/client.log"; then
  cf_log "live: $(grep 'draw pushed:' "$WORK/client.log" | tail -1 | sed 's/.*draw pushed: /newest pushed draw /')"
else
  echo "try-client: no pushed draw within a minute; the client's log:" >&2
  tail -n 20 "$WORK/client.log" >&2
fi
sleep 2
mkdir -p "$(dirname "$OUT")"
QT_QPA_PLATFORM=xcb "$LBIN/chengfeng-screenshot" --out "$OUT" --timeout 30 >/dev/null
echo "$OUT"
