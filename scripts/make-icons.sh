#!/usr/bin/env bash
# Renders the program's icon, src/resources/skin/logo.svg, to the PNG sizes
# the desktop's icon theme takes: packaging/icons/chengfeng-<size>.png.
# The files are kept in the repository; run this only after changing the
# logo. Needs rsvg-convert (apt-get install librsvg2-bin) and optipng when
# present.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null ||
  { echo "make-icons: rsvg-convert is not installed (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p packaging/icons
for size in 16 22 24 32 48 64 128 256 512; do
  out="packaging/icons/chengfeng-$size.png"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio src/resources/skin/logo.svg -o "$out"
  if command -v optipng >/dev/null; then optipng -quiet -o7 -strip all "$out"; fi
done
ls -l packaging/icons
