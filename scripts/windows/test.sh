#!/usr/bin/env bash
# Runs the Windows build's tests under Wine with ctest, headless (Qt's
# offscreen platform), in a scratch Wine prefix that is made afresh for
# every run and removed after it.
#
#   scripts/windows/test.sh [--core] [CTEST_ARGS...]
#     --core   the Qt-free build (build-win64-core/)
#
# Then the byte-identity check (scripts/windows/same-files.sh): the files
# chengfeng-cli.exe writes equal those of the Linux chengfeng-cli.
#
# Builds first (scripts/windows/build.sh). Not run on Windows, and so not
# registered there: the service's tests and those that start the service
# (it is Linux-only), the install checks (desktop-file-validate,
# appstreamcli, systemd-analyze, lintian: Linux tools for the Linux
# package), and the benchmarks.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=common.sh
. "$HERE/common.sh"

CORE=0
if [ "${1:-}" = "--core" ]; then CORE=1; shift; fi
BUILD="$(cf_build_dir "$CORE")"
build_args=()
[ "$CORE" = 1 ] && build_args+=(--core)
"$HERE/build.sh" "${build_args[@]}"

cf_need_packages wine wine64
T0=$(date +%s)
export CF_WINEPREFIX
CF_WINEPREFIX="$(mktemp -d /tmp/chengfeng-wine.XXXXXX)"
cleanup() {
  WINEPREFIX="$CF_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$CF_WINEPREFIX" "$CF_WINEPREFIX.lock"
}
trap cleanup EXIT
# The prefix is made before the tests start, not by the first of them.
"$HERE/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true

rc=0
(cd "$BUILD" && ctest --output-on-failure -j "${CF_WIN_TEST_JOBS:-$(nproc)}" --timeout 600 "$@") || rc=$?
cf_log "tests took $(cf_elapsed "$T0")"
same_args=()
[ "$CORE" = 1 ] && same_args+=(--core)
"$HERE/same-files.sh" "${same_args[@]}" || rc=1
exit $rc
