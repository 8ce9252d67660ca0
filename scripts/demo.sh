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
# built, it runs on loopback with a demo history and a new draw every few
# seconds, and stops when the client ends. Without a display (or with
# --screenshot-only) the client runs under Xvfb and a PNG of its main window
# is saved to demo-run/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

SHOT_ONLY=0
for arg in "$@"; do
  case "$arg" in
    --screenshot-only) SHOT_ONLY=1 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown argument: $arg" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
scripts/build.sh

BIN="$ROOT/${CF_BUILD_DIR:-build}/bin"
RUN_DIR="$ROOT/demo-run"
DEMO_COUNT=3000
DEMO_SEED=7
mkdir -p "$RUN_DIR"
cp -f "$BIN/chengfeng" "$RUN_DIR/chengfeng"
# The sounds (data/1.mp3, data/2.mp3) go beside it.
mkdir -p "$RUN_DIR/data"
cp -f "$BIN/data/"*.mp3 "$RUN_DIR/data/"

# --- The demo history ------------------------------------------------------
# Made fresh every run: the last DEMO_COUNT draws of the timetable up to now,
# the same draws in the client's history and in the service's store.
rm -f "$RUN_DIR/Data.db" "$RUN_DIR/service.db"
"$BIN/chengfeng-cli" --dir "$RUN_DIR" history demo --count "$DEMO_COUNT" --seed "$DEMO_SEED" >/dev/null
echo "demo: history $("$BIN/chengfeng-cli" --dir "$RUN_DIR" history info 2>/dev/null || echo '(unreadable)')"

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
  "$BIN/chengfeng-service" --db "$RUN_DIR/service.db" --bind 127.0.0.1 \
    --add-user demo:demo1234 --demo-history "$DEMO_COUNT" --demo-interval 10 --seed "$DEMO_SEED" \
    >"$RUN_DIR/service.out" 2>"$RUN_DIR/service.log" &
  SERVICE_PID=$!
  for _ in $(seq 1 50); do
    grep -q '^listening' "$RUN_DIR/service.out" 2>/dev/null && break
    kill -0 "$SERVICE_PID" 2>/dev/null || break
    sleep 0.2
  done
  if grep -q '^listening' "$RUN_DIR/service.out" 2>/dev/null; then
    echo "demo: service $(head -1 "$RUN_DIR/service.out") (log: $RUN_DIR/service.log)"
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
(cd "$RUN_DIR" && exec ./chengfeng) &
CLIENT_PID=$!
sleep 1
if ! kill -0 "$CLIENT_PID" 2>/dev/null; then
  CLIENT_PID=""
  echo "demo: the client ended at once: another copy of chengfeng runs for this user; close it first" >&2
  exit 1
fi

if [ "$USE_XVFB" -eq 1 ]; then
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
