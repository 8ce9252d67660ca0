#!/usr/bin/env bash
# Checks of the installed programs, run by ctest:
#
#   install-checks.sh setup BUILD ROOT      cmake --install BUILD into DESTDIR=ROOT, prefix /usr
#   install-checks.sh cleanup ROOT          removes ROOT
#   install-checks.sh tree ROOT MAN         every installed file is there (MAN=1: the manual pages too)
#   install-checks.sh client ROOT           the installed client and chengfeng-cli keep their files
#                                           in the user's data directory, nothing beside them
#   install-checks.sh desktop ROOT          desktop-file-validate
#   install-checks.sh appstream ROOT        appstreamcli validate
#   install-checks.sh unit ROOT             systemd-analyze verify of the service's unit
#   install-checks.sh lintian BUILD         the Debian package made by CPack, checked by lintian
#
# A check whose tool is not installed exits with 77 (ctest counts it as
# skipped). Everything a check makes lies in a temporary directory that it
# removes; no service is started.
set -euo pipefail

SKIP=77
mode="$1"
shift

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed (scripts/install-deps.sh installs it)"; exit $SKIP; }; }

case "$mode" in
setup)
  build="$1" root="$2"
  rm -rf "$root"
  mkdir -p "$root"
  DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log" >&2; fail "cmake --install"; }
  echo "installed into $root"
  ;;

cleanup)
  rm -rf "$1" "$1.log"
  ;;

tree)
  root="$1" man="$2"
  files=(
    usr/bin/chengfeng usr/bin/chengfeng-cli usr/bin/chengfeng-service usr/bin/chengfeng-chart
    usr/share/chengfeng/data/1.mp3 usr/share/chengfeng/data/2.mp3
    usr/share/applications/chengfeng.desktop
    usr/share/icons/hicolor/scalable/apps/chengfeng.svg
    usr/share/doc/chengfeng/copyright usr/share/doc/chengfeng/changelog.Debian.gz
    etc/chengfeng-service.conf usr/lib/sysusers.d/chengfeng-service.conf
  )
  for size in 16 22 24 32 48 64 128 256 512; do
    files+=("usr/share/icons/hicolor/${size}x$size/apps/chengfeng.png")
  done
  if [ "$man" = 1 ]; then
    for p in chengfeng chengfeng-cli chengfeng-service chengfeng-chart; do files+=("usr/share/man/man1/$p.1.gz"); done
  fi
  for f in "${files[@]}"; do [ -f "$root/$f" ] || fail "not installed: /$f"; done
  # The client's sound module, in the library directory's chengfeng/.
  [ -n "$(find "$root/usr" -path '*/lib*/chengfeng/libchengfeng-sound.so')" ] ||
    fail "not installed: the sound module libchengfeng-sound.so"

  for p in chengfeng chengfeng-cli chengfeng-service chengfeng-chart; do
    [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
  done
  ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no AppStream entry in /usr/share/metainfo"
  unit=$(find "$root" -path '*/systemd/system/chengfeng-service.service' | head -1)
  [ -n "$unit" ] || fail "no chengfeng-service.service"
  grep -qx 'ExecStart=/usr/bin/chengfeng-service --config /etc/chengfeng-service.conf' "$unit" ||
    fail "the unit does not start /usr/bin/chengfeng-service with /etc/chengfeng-service.conf"
  # The default configuration is one the service takes (its store here, by
  # the command line, which wins over the file's).
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  "$root/usr/bin/chengfeng-service" --config "$root/etc/chengfeng-service.conf" --db "$tmp/s.db" --setup-only \
    2>"$tmp/log" || { cat "$tmp/log" >&2; fail "the service refused its default configuration"; }
  [ -f "$tmp/s.db" ] || fail "the command line's --db did not win over the configuration file's"
  if [ "$man" = 1 ]; then
    # Each page was made from the program's own --help.
    zcat "$root/usr/share/man/man1/chengfeng-service.1.gz" | grep -q -- 'config' ||
      fail "the service's manual page does not list --config"
    zcat "$root/usr/share/man/man1/chengfeng-cli.1.gz" | grep -q 'history' ||
      fail "chengfeng-cli's manual page does not list its commands"
  fi
  echo "installed tree complete"
  ;;

client)
  root="$1"
  bin="$root/usr/bin"
  tmp=$(mktemp -d)
  client_pid=""
  cleanup() {
    if [ -n "$client_pid" ] && kill -0 "$client_pid" 2>/dev/null; then kill -KILL "$client_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
  }
  trap cleanup EXIT
  mkdir -p "$tmp/home" "$tmp/tmp" "$tmp/run"
  chmod 0700 "$tmp/run"
  # A fresh user: no XDG variable points elsewhere.
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
  export HOME="$tmp/home" TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run"
  export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="cf.shell.info=true"
  userdir="$HOME/.local/share/chengfeng"
  before=$(cd "$root" && find . | sort)

  # start_client: the installed client, until it says it has started.
  start_client() {
    : >"$tmp/client.log"
    "$bin/chengfeng" 2>"$tmp/client.log" &
    client_pid=$!
    for _ in $(seq 1 150); do
      grep -q 'cf.shell: started' "$tmp/client.log" && return 0
      kill -0 "$client_pid" 2>/dev/null || break
      sleep 0.1
    done
    cat "$tmp/client.log" >&2
    fail "the installed client did not start"
  }
  stop_client() {
    kill -TERM "$client_pid"
    wait "$client_pid" || fail "the client did not end cleanly on SIGTERM"
    client_pid=""
  }

  # The first start makes the per-user directory, the owner's only, and
  # holds its locks there.
  start_client
  [ -d "$userdir" ] || fail "no per-user directory $userdir"
  [ "$(stat -c %a "$userdir")" = 700 ] || fail "$userdir is not the owner's only: $(stat -c %a "$userdir")"
  [ -f "$userdir/chengfeng.lock" ] || fail "no directory lock in $userdir"
  ls "$userdir"/kwlmtr-*.lock >/dev/null 2>&1 || fail "the instance lock is not in $userdir"
  # A second start of the same program finds the first and ends.
  timeout 10 "$bin/chengfeng" 2>/dev/null || fail "a second start did not end cleanly"
  stop_client

  # chengfeng-cli without --dir works in the same directory.
  "$bin/chengfeng-cli" settings set txcs 7 || fail "chengfeng-cli settings set"
  "$bin/chengfeng-cli" history demo --count 12 --seed 1 >/dev/null || fail "chengfeng-cli history demo"
  [ -f "$userdir/soft.dll" ] && [ -f "$userdir/Data.db" ] ||
    fail "chengfeng-cli did not write into $userdir: $(ls -A "$userdir")"
  # --dir still names another directory.
  mkdir "$tmp/other"
  "$bin/chengfeng-cli" --dir "$tmp/other" history demo --count 3 --seed 1 >/dev/null || fail "chengfeng-cli --dir"
  [ -f "$tmp/other/Data.db" ] || fail "chengfeng-cli --dir did not write there"

  # The client reads them there: its running settings appear beside them.
  start_client
  [ -f "$userdir/Run.db" ] || fail "the running client's settings are not in $userdir: $(ls -A "$userdir")"
  stop_client
  [ ! -e "$userdir/Run.db" ] || fail "Run.db left behind"
  [ "$("$bin/chengfeng-cli" settings get txcs)" = 7 ] || fail "the settings changed"
  "$bin/chengfeng-cli" history info | grep -q '"count":12' || fail "chengfeng-cli history info: $("$bin/chengfeng-cli" history info)"

  # Nothing was added to, or changed in, the installed tree.
  after=$(cd "$root" && find . | sort)
  [ "$before" = "$after" ] || fail "files appeared in the installed tree: $(diff <(echo "$before") <(echo "$after") | grep '^>' | head)"
  echo "the installed client keeps its files in $userdir"
  ;;

desktop)
  need desktop-file-validate
  desktop-file-validate "$1/usr/share/applications/chengfeng.desktop"
  echo "desktop entry valid"
  ;;

appstream)
  need appstreamcli
  appstreamcli validate --no-net "$1"/usr/share/metainfo/*.metainfo.xml
  ;;

unit)
  need systemd-analyze
  root="$1"
  unit=$(find "$root" -path '*/systemd/system/chengfeng-service.service' | head -1)
  [ -n "$unit" ] || fail "no chengfeng-service.service"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # verify wants the program the unit starts: the staged one stands in for
  # /usr/bin/chengfeng-service. Its manual page is not installed here.
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$tmp/chengfeng-service.service"
  out=$(systemd-analyze verify --man=no "$tmp/chengfeng-service.service" 2>&1) || { echo "$out" >&2; fail "systemd-analyze verify"; }
  # A setting systemd cannot read is only a warning to it: any word about
  # the unit fails the check.
  if [ -n "$out" ]; then echo "$out" >&2; fail "systemd-analyze verify warned about the unit"; fi
  # The hardening stays where it is (exposure 1.0 to 2.0 of 10: "OK").
  systemd-analyze security --offline=yes --threshold=20 "$tmp/chengfeng-service.service" >"$tmp/security" 2>&1 ||
    { cat "$tmp/security" >&2; fail "the unit's exposure rose above 2.0"; }
  grep -o 'Overall exposure level.*' "$tmp/security" || true
  echo "unit verified"
  ;;

lintian)
  need lintian
  need dpkg-shlibdeps
  build="$1"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
  deb=$(ls "$tmp"/*.deb)
  echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
  dpkg-deb --field "$deb" Depends
  # Errors fail; warnings are printed for the record.
  lintian --tag-display-limit 0 "$deb" | tee "$tmp/lintian.log" || true
  if grep -q '^E:' "$tmp/lintian.log"; then fail "lintian reported errors"; fi
  echo "lintian: no errors ($(grep -c '^W:' "$tmp/lintian.log" || true) warnings)"
  ;;

*)
  echo "install-checks.sh: unknown check $mode" >&2
  exit 2
  ;;
esac
