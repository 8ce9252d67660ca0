#!/usr/bin/env bash
# Runs the client with a made-up history, for a look at it.
#
#   scripts/demo.sh                    build, prepare demo-run/, run the client
#                                      until it ends or Ctrl+C
#   scripts/demo.sh --screenshot-only  the same, but save a screenshot of the
#                                      main window and stop (for CI checks)
#
# Installs what is missing and builds first. The program directory is
# demo-run/ (a copy of the client and its files). When the service program is
# built, it runs on loopback (on free ports) with a demo history, a new draw
# every few seconds and the account "demo"; the client is set up to use it
# and to log in as "demo" by itself, and the service stops when the client
# ends. After the login the client opens the trend window of the demo's
# window session (demo-run/session.json). Without a display (or with
# --screenshot-only) the client runs under Xvfb and a PNG of its main
# window, taken after the first pushed draw, is saved to
# demo-run/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

SHOT_ONLY=0
for arg in "$@"; do
  case "$arg" in
    --screenshot-only) SHOT_ONLY=1 ;;
    -h|--help) awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"; exit 0 ;;
    *) echo "demo: unknown argument: $arg" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
scripts/build.sh

BUILD_DIR="${CF_BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin"
RUN_DIR="$ROOT/demo-run"
DEMO_COUNT=3000
DEMO_SEED=7
DEMO_USER=demo
# The demo account's password. It reaches the service and the client's
# remembered account through standard input only, never a command line.
DEMO_PASSWORD=demo1234
mkdir -p "$RUN_DIR"
cp -f "$BIN/chengfeng" "$RUN_DIR/chengfeng"
# Its sound module, loaded when it first plays.
cp -f "$BIN/libchengfeng-sound.so" "$RUN_DIR/"
# The sounds (data/1.mp3, data/2.mp3) go beside it.
mkdir -p "$RUN_DIR/data"
cp -f "$BIN/data/"*.mp3 "$RUN_DIR/data/"

# --- The demo history ------------------------------------------------------
# Made fresh every run: the last DEMO_COUNT draws of the timetable up to now,
# the same draws in the client's history and in the service's store.
rm -f "$RUN_DIR/Data.db" "$RUN_DIR/service.db" "$RUN_DIR/config.dll" "$RUN_DIR/client.log"
"$BIN/chengfeng-cli" --dir "$RUN_DIR" history demo --count "$DEMO_COUNT" --seed "$DEMO_SEED" >/dev/null
echo "demo: history $("$BIN/chengfeng-cli" --dir "$RUN_DIR" history info 2>/dev/null || echo '(unreadable)')"

# --- The trend window of the demo -------------------------------------------
# The client opens the trend windows of its last run after the first login
# (session.json, see README.md); the demo's run starts with one, so that the
# screenshot shows a live chart: 3 stars, 后三, direct, 0 to 4 in each row,
# embedded in the main window.
cat >"$RUN_DIR/session.json" <<'JSON'
{"format": "chengfeng-windows", "version": 1, "active": 0,
 "windows": [{"kind": "number", "stars": 3, "way": 3, "mode": "direct",
              "numbers": ["01234", "01234", "01234"], "zoom": 4, "layout": "embedded"}]}
JSON

# --- Processes we start, stopped on the way out -----------------------------
SERVICE_PID=""
XVFB_PID=""
CLIENT_PID=""
cleanup() {
  for pid in "$CLIENT_PID" "$SERVICE_PID" "$XVFB_PID"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- The service, when it is built ------------------------------------------
if [ -x "$BIN/chengfeng-service" ]; then
  printf '%s\n' "$DEMO_PASSWORD" | "$BIN/chengfeng-service" --db "$RUN_DIR/service.db" --bind 127.0.0.1 \
    --http-port 0 --data-port 0 --add-user "$DEMO_USER" \
    --demo-history "$DEMO_COUNT" --demo-interval 10 --seed "$DEMO_SEED" \
    >"$RUN_DIR/service.out" 2>"$RUN_DIR/service.log" &
  SERVICE_PID=$!
  for _ in $(seq 1 50); do
    grep -q '^listening' "$RUN_DIR/service.out" 2>/dev/null && break
    kill -0 "$SERVICE_PID" 2>/dev/null || break
    sleep 0.2
  done
  if grep -q '^listening' "$RUN_DIR/service.out" 2>/dev/null; then
    listening=$(head -1 "$RUN_DIR/service.out")
    echo "demo: service $listening (log: $RUN_DIR/service.log)"
    # The client goes to this service: every web API candidate, the data
    # port, and the demo account remembered with automatic login.
    http_port=$(sed -E 's/.*http=[^ ]*:([0-9]+).*/\1/' <<<"$listening")
    data_port=$(sed -E 's/.*data=[^ ]*:([0-9]+).*/\1/' <<<"$listening")
    for key in apiurl1 apiurl2 apiurl3; do
      "$BIN/chengfeng-cli" --dir "$RUN_DIR" settings set "$key" "http://127.0.0.1:$http_port/"
    done
    "$BIN/chengfeng-cli" --dir "$RUN_DIR" settings set dataport "$data_port"
    printf '%s\n' "$DEMO_PASSWORD" |
      "$BIN/chengfeng-cli" --dir "$RUN_DIR" account remember "$DEMO_USER" --auto >/dev/null
  else
    echo "demo: the service did not start (see $RUN_DIR/service.log); going on without it" >&2
    SERVICE_PID=""
  fi
fi

# --- A display ----------------------------------------------------------------
USE_XVFB=0
if [ -z "${DISPLAY:-}" ] || [ "$SHOT_ONLY" -eq 1 ]; then USE_XVFB=1; fi
if [ "$USE_XVFB" -eq 1 ]; then
  command -v Xvfb >/dev/null || { echo "demo: Xvfb is not installed" >&2; exit 1; }
  fdfile="$RUN_DIR/.xvfb-display"
  : >"$fdfile"
  Xvfb -displayfd 5 -screen 0 1280x860x24 -nolisten tcp -br 5>"$fdfile" 2>"$RUN_DIR/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 1 50); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  [ -s "$fdfile" ] || { echo "demo: Xvfb did not start (see $RUN_DIR/xvfb.log)" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$fdfile")"
  export QT_QPA_PLATFORM=xcb
  echo "demo: running under Xvfb on $DISPLAY"
fi

# --- The client ---------------------------------------------------------------
# Its log of the service connection goes to demo-run/client.log.
(cd "$RUN_DIR" && QT_LOGGING_RULES="cf.net.info=true;cf.webapi.info=true" exec ./chengfeng 2>"$RUN_DIR/client.log") &
CLIENT_PID=$!
sleep 1
if ! kill -0 "$CLIENT_PID" 2>/dev/null; then
  CLIENT_PID=""
  echo "demo: the client ended at once: another copy of chengfeng runs for this user; close it first" >&2
  exit 1
fi

if [ "$USE_XVFB" -eq 1 ]; then
  # With the service: the picture is taken once the first pushed draw has
  # arrived (the header shows it, the status strip says "服务连接中").
  if [ -n "$SERVICE_PID" ]; then
    for _ in $(seq 1 300); do
      grep -q 'draw pushed:' "$RUN_DIR/client.log" 2>/dev/null && break
      kill -0 "$CLIENT_PID" 2>/dev/null || break
      sleep 0.2
    done
    if grep -q 'draw pushed:' "$RUN_DIR/client.log" 2>/dev/null; then
      echo "demo: live: $(grep -c 'draw pushed:' "$RUN_DIR/client.log") pushed draw(s) so far, the newest $(grep 'draw pushed:' "$RUN_DIR/client.log" | tail -1 | sed 's/.*draw pushed: //')"
    else
      echo "demo: no pushed draw reached the client within a minute (see $RUN_DIR/client.log)" >&2
    fi
  fi
  shot="$RUN_DIR/screenshot.png"
  rm -f "$shot"
  if "$BIN/chengfeng-screenshot" --out "$shot" --timeout 30 >/dev/null; then
    echo "demo: screenshot $shot"
  else
    echo "demo: no screenshot could be taken" >&2
    [ "$SHOT_ONLY" -eq 1 ] && exit 1
  fi
fi
[ "$SHOT_ONLY" -eq 1 ] && exit 0

echo "demo: the client runs (program directory $RUN_DIR); Ctrl+C stops it"
wait "$CLIENT_PID" || true
CLIENT_PID=""
