#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: packages already installed are skipped, and apt is not touched
# at all when nothing is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite libqt6svg6 libgl-dev
  nettle-dev zlib1g-dev libmsgpack-cxx-dev nlohmann-json3-dev libzip-dev
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  xvfb xauth fonts-wqy-microhei
  # Qt's own texts in Chinese (loaded at start).
  qt6-translations-l10n
  # Signing update archives (scripts/sign-update.sh) and its test.
  openssl
  # The installation and the Debian package: manual pages, the checks of
  # the desktop entry, the AppStream entry, the service unit and the package.
  help2man file dpkg-dev desktop-file-utils appstream systemd lintian
  # The service's store shared by several instances (libpq), and the
  # PostgreSQL server its tests start in a scratch directory.
  libpq-dev postgresql
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
