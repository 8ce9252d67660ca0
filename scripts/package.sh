#!/usr/bin/env bash
# Makes the Debian package of the programs with CPack and prints its path.
#
#   scripts/package.sh            build in build/ (or $CF_BUILD_DIR), package into dist/
#   CF_DIST_DIR=DIR scripts/package.sh   package into DIR
#
# Installs what is missing and builds first. The package holds the client
# (with its desktop entry, icon and AppStream entry), chengfeng-cli,
# chengfeng-chart, chengfeng-service with its systemd unit (not enabled) and
# the manual pages; its dependencies are computed from the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

scripts/install-deps.sh >&2
scripts/build.sh >&2

BUILD_DIR="${CF_BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
DIST_DIR="${CF_DIST_DIR:-$ROOT/dist}"
case "$DIST_DIR" in /*) ;; *) DIST_DIR="$ROOT/$DIST_DIR" ;; esac
mkdir -p "$DIST_DIR"

# CPack's work tree stays in the build directory; only the .deb goes out.
work="$BUILD_DIR/package"
rm -rf "$work"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$work" >&2
deb=$(ls "$work"/*.deb)
mv -f "$deb" "$DIST_DIR/"
rm -rf "$work"
echo "$DIST_DIR/$(basename "$deb")"
