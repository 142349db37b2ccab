#!/usr/bin/env python3
"""Writes the preview's background texture, assets/Textures/Fabric.bmp.

A dark woven fabric seen from close by: a plain weave of warp threads (running
down) and weft threads (running across), each thread 4 pixels wide, passing
alternately over and under the threads it crosses. Every thread is shaded
round across its width, darker where it dives under its neighbour, and carries
a little fibre noise. The colours stay close to the preview's dark background
(0x2F2F2F) so that stitches and marks stand out over it.

The tile is 48 x 48 pixels and repeats seamlessly: the weave's period (two
threads of 4 pixels, over and under, doubled) divides the tile, and the noise
is drawn once per tile position. 24-bit Windows bitmap, bottom-up rows. The
output is deterministic, so running the script again gives the committed file
byte for byte.
"""
import math
import os
import random
import struct
import sys

SIZE = 48       # tile edge in pixels
THREAD = 4      # thread width in pixels
BASE = 0x2F     # the preview's dark background grey


def shade(offset):
    """Brightness factor across a thread: round in the middle, dark at its edges."""
    t = (offset + 0.5) / THREAD          # 0..1 across the thread
    return 0.55 + 0.45 * math.sin(math.pi * t)


def along(pos):
    """Brightness factor along a thread over one over-and-under period: the
    thread rises over its crossing thread and dives under the next one."""
    t = (pos % (2 * THREAD) + 0.5) / (2 * THREAD)
    return 0.8 + 0.2 * math.sin(math.pi * t)


def pixel(x, y, rnd):
    warp = x // THREAD           # index of the warp thread (vertical)
    weft = y // THREAD           # index of the weft thread (horizontal)
    warp_on_top = (warp + weft) % 2 == 0
    if warp_on_top:
        v = shade(x % THREAD) * along(y)
        tint = (1.00, 0.97, 0.93)    # warp: a faint warm grey
    else:
        v = shade(y % THREAD) * along(x)
        tint = (0.93, 0.97, 1.00)    # weft: a faint cool grey
    v *= 1.0 + (rnd.random() - 0.5) * 0.18  # fibres
    level = BASE * (0.55 + 0.75 * v)
    return tuple(max(0, min(255, int(round(level * k)))) for k in tint)


def bitmap(width, height, rows):
    """rows: top-down list of lists of (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    return header + info + bytes(data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "Textures", "Fabric.bmp")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    assert SIZE % (2 * THREAD) == 0
    rnd = random.Random(26)
    rows = [[pixel(x, y, rnd) for x in range(SIZE)] for y in range(SIZE)]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(bitmap(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
