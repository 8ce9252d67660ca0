# Shared by the scripts of scripts/windows/ (sourced, not run).
#   CF_WIN_PREFIX     the dependencies' prefix (default /opt/chengfeng-win64)
#   CF_WIN_BUILD_DIR  the build directory (default build-win64, or
#                     build-win64-core for a Qt-free --core build)

CF_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CF_WIN_PREFIX="${CF_WIN_PREFIX:-/opt/chengfeng-win64}"
CF_MINGW_GCC_DIR=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
CF_MINGW_LIB_DIR=/usr/x86_64-w64-mingw32/lib
# The MinGW runtime every program needs beside it.
CF_MINGW_RUNTIME=(
  "$CF_MINGW_GCC_DIR/libstdc++-6.dll"
  "$CF_MINGW_GCC_DIR/libgcc_s_seh-1.dll"
  "$CF_MINGW_LIB_DIR/libwinpthread-1.dll"
  "$CF_MINGW_LIB_DIR/zlib1.dll"
)

cf_log() { echo "[$(basename "$0") $(date +%H:%M:%S)] $*"; }
cf_die() { echo "[$(basename "$0")] error: $*" >&2; exit 1; }

# Installs the Debian packages named that are missing.
cf_need_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  cf_log "installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The build directory for a full (0) or Qt-free (1) build.
cf_build_dir() {
  if [ -n "${CF_WIN_BUILD_DIR:-}" ]; then
    echo "$CF_WIN_BUILD_DIR"
  elif [ "${1:-0}" = 1 ]; then
    echo "$CF_REPO/build-win64-core"
  else
    echo "$CF_REPO/build-win64"
  fi
}

cf_elapsed() {  # start seconds -> "XmYYs"
  local s=$(( $(date +%s) - $1 ))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}
