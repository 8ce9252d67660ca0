#!/usr/bin/env bash
# Makes the client's two sounds, short tones of our own, into data/:
#   data/1.mp3  a new draw: a rising two-note chime (0.5 s)
#   data/2.mp3  a new reminder: three short beeps (0.6 s)
# The files are kept in the repository; run this only to change them.
# Needs sox (to make the tones) and lame (to encode MP3): apt-get install sox lame
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in sox lame; do
  command -v "$tool" >/dev/null || { echo "make-sounds: $tool is not installed (apt-get install sox lame)" >&2; exit 1; }
done
mkdir -p data
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 22.05 kHz mono, 16 bit; every note fades in and out so it does not click.
note() {  # note OUT FREQ SECONDS
  sox -R -D -n -r 22050 -c 1 -b 16 "$1" synth "$3" sine "$2" fade q 0.01 "$3" 0.06 vol 0.6
}
pause() {  # pause OUT SECONDS
  sox -R -D -n -r 22050 -c 1 -b 16 "$1" trim 0 "$2"
}

note "$tmp/a.wav" 880 0.18
note "$tmp/b.wav" 1320 0.32
sox -R -D "$tmp/a.wav" "$tmp/b.wav" "$tmp/draw.wav"

note "$tmp/beep.wav" 660 0.12
pause "$tmp/gap.wav" 0.08
sox -R -D "$tmp/beep.wav" "$tmp/gap.wav" "$tmp/beep.wav" "$tmp/gap.wav" "$tmp/beep.wav" "$tmp/remind.wav"

# Constant bit rate, no tag: the same input gives the same bytes.
lame --quiet -m m -b 48 --cbr -t --noreplaygain "$tmp/draw.wav" data/1.mp3
lame --quiet -m m -b 48 --cbr -t --noreplaygain "$tmp/remind.wav" data/2.mp3
ls -l data/1.mp3 data/2.mp3
