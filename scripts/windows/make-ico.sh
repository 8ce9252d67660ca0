#!/usr/bin/env bash
# Packs the icon's PNG sizes (packaging/icons/, made by scripts/make-icons.sh)
# into the Windows icon packaging/windows/chengfeng.ico: the programs' icon,
# the installer's and the shortcut's. Kept in the repository; run this only
# after changing the logo. Needs python3.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 - packaging/windows/chengfeng.ico packaging/icons/chengfeng-{16,24,32,48,64,256}.png <<'PY'
import struct, sys
out, pngs = sys.argv[1], sys.argv[2:]
images = []
for p in pngs:
    data = open(p, "rb").read()
    w, h = struct.unpack(">II", data[16:24])  # the IHDR chunk
    images.append((w, h, data))
# ICONDIR, then one ICONDIRENTRY per image (PNG-compressed entries; 256 is written as 0)
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, blobs = b"", b""
for w, h, data in images:
    entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset + len(blobs))
    blobs += data
open(out, "wb").write(header + entries + blobs)
print(out, len(images), "sizes")
PY
