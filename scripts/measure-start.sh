#!/usr/bin/env bash
# How long the client takes to show its main window, against Qt's own floor:
# a minimal Qt Widgets program with one label, built here. They run under
# Xvfb, interleaved, seven times each (RUNS=n to change); a small X client
# starts each program and polls every 2 ms until a window of that process is
# mapped. Prints the medians and the client's ratio to the floor.
#
# The one-label window is mapped before Qt reads any font: a label given its
# size measures its text only when it first paints. A window laid out from
# its contents measures text before it is mapped, so the script also runs
# the same label measured before it is shown ("minimal, text measured"): the
# floor of any window that sizes itself to its text.
#
#   scripts/measure-start.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
RUNS="${RUNS:-7}"
CLIENT="$(realpath "$BUILD_DIR/bin/chengfeng")"
[ -x "$CLIENT" ] || { echo "measure-start: $CLIENT not built (scripts/build.sh)" >&2; exit 1; }

need=()
for p in xvfb xauth libx11-dev g++ pkg-config qt6-base-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

WORK="$(mktemp -d /tmp/cf-measure-start-XXXXXX)"
trap 'kill "$XVFB" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# The floor: one label in a window.
cat >"$WORK/minimal.cpp" <<'CPP'
#include <QApplication>
#include <QLabel>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("minimal"));
    label.resize(300, 100);
    label.show();
    return app.exec();
}
CPP
g++ -O2 -fPIC "$WORK/minimal.cpp" -o "$WORK/minimal" $(pkg-config --cflags --libs Qt6Widgets)
# The same label, its text measured before it is shown.
sed 's|    label.resize(300, 100);|    label.adjustSize();\n    label.resize(300, 100);|' "$WORK/minimal.cpp" >"$WORK/measured.cpp"
g++ -O2 -fPIC "$WORK/measured.cpp" -o "$WORK/measured" $(pkg-config --cflags --libs Qt6Widgets)

# The stopwatch: starts the program, polls the server every 2 ms for a
# viewable window whose _NET_WM_PID is the program's, prints the
# milliseconds, ends the program.
cat >"$WORK/firstwindow.cpp" <<'CPP'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
static double now() { timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }
static bool ownedViewable(Display* d, Window w, long pid) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 50) return false;
    Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
    static Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) != Success || !data)
        return false;
    const long got = n ? *reinterpret_cast<long*>(data) : -1;
    XFree(data);
    return got == pid;
}
int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 2) return 2;
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) { execv(argv[1], argv + 1); _exit(127); }
    double shown = -1;
    while (now() - start < 20000 && shown < 0) {
        Window root, parent, *kids = nullptr; unsigned n = 0;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
        for (unsigned i = 0; i < n && shown < 0; ++i)
            if (ownedViewable(d, kids[i], pid)) shown = now() - start;
        if (kids) XFree(kids);
        if (shown < 0) usleep(2000);
    }
    kill(pid, SIGTERM);
    int status; waitpid(pid, &status, 0);
    std::printf("%.1f\n", shown);
    return shown < 0 ? 1 : 0;
}
CPP
g++ -O2 "$WORK/firstwindow.cpp" -o "$WORK/firstwindow" -lX11

# A portable copy of the client with its own program directory (empty
# history, default settings), so nothing of the build tree is touched.
mkdir -p "$WORK/client"
cp "$CLIENT" "$WORK/client/chengfeng"
[ -f "$(dirname "$CLIENT")/libchengfeng-sound.so" ] && cp "$(dirname "$CLIENT")/libchengfeng-sound.so" "$WORK/client/"
[ -d "$BUILD_DIR/bin/data" ] && cp -r "$BUILD_DIR/bin/data" "$WORK/client/"

for n in $(seq 90 120); do [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUM=$n; break; }; done
Xvfb ":$DISPLAY_NUM" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.05; done 2>/dev/null || sleep 1
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# One warm-up each (the files in the page cache), then interleaved runs.
"$WORK/firstwindow" "$WORK/minimal" >/dev/null
"$WORK/firstwindow" "$WORK/measured" >/dev/null
"$WORK/firstwindow" "$WORK/client/chengfeng" >/dev/null
client=(); minimal=(); measured=()
for _ in $(seq "$RUNS"); do
  minimal+=("$("$WORK/firstwindow" "$WORK/minimal")")
  measured+=("$("$WORK/firstwindow" "$WORK/measured")")
  client+=("$("$WORK/firstwindow" "$WORK/client/chengfeng")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m_min=$(median "${minimal[@]}"); m_mea=$(median "${measured[@]}"); m_cli=$(median "${client[@]}")
echo "minimal Qt window       (ms): ${minimal[*]}"
echo "minimal, text measured  (ms): ${measured[*]}"
echo "chengfeng               (ms): ${client[*]}"
awk -v a="$m_cli" -v b="$m_min" -v c="$m_mea" 'BEGIN {
  printf "median: chengfeng %.1f ms, minimal %.1f ms, ratio %.2f\n", a, b, a / b
  printf "        minimal with its text measured %.1f ms, ratio %.2f\n", c, a / c }'
