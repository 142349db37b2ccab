#!/usr/bin/env python3
"""Writes assets/Floss/AcadFls1.tbl: the 255 colours of the AutoCAD colour
index (ACI 1 to 255) as little-endian 32-bit values 0x00BBGGRR, the order the
DXF export reads them in.

The palette is the public standard one: nine fixed colours, then 24 hues in
15-degree steps, each at five brightness levels in a full and a pale
variant, then six greys. Each level has its own five-step ramp of component
values (the palette's own rounding), from which every hue is built the way
HSV builds its six sectors.

Usage: scripts/make_acad_colours.py [output path]
"""
import os
import struct
import sys

FIXED = [  # ACI 1 to 9 as (r, g, b)
    (255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255),
    (255, 0, 255), (255, 255, 255), (65, 65, 65), (128, 128, 128),
]
# Per brightness level: the component ramp of the full colour and of the pale one.
FULL_RAMPS = [
    (0, 63, 127, 191, 255), (0, 46, 94, 141, 189), (0, 31, 64, 96, 129),
    (0, 25, 52, 78, 104), (0, 19, 39, 59, 79),
]
PALE_RAMPS = [
    (170, 191, 212, 234, 255), (126, 141, 157, 173, 189), (86, 96, 107, 118, 129),
    (69, 78, 86, 95, 104), (53, 59, 66, 73, 79),
]
GREYS = [51, 80, 105, 130, 190, 255]  # ACI 250 to 255


def hue_colour(hue, ramp):
    """Colour of hue 0-23 (15-degree steps from red) on a five-step ramp."""
    sector, step = divmod(hue, 4)
    low, top = ramp[0], ramp[4]
    rising, falling = ramp[step], ramp[4 - step]
    return [
        (top, rising, low), (falling, top, low), (low, top, rising),
        (low, falling, top), (rising, low, top), (top, low, falling),
    ][sector]


def palette():
    colours = list(FIXED)
    for hue in range(24):
        for level in range(5):
            colours.append(hue_colour(hue, FULL_RAMPS[level]))
            colours.append(hue_colour(hue, PALE_RAMPS[level]))
    colours += [(g, g, g) for g in GREYS]
    assert len(colours) == 255
    return colours


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "Floss", "AcadFls1.tbl")
    with open(out, "wb") as f:
        for r, g, b in palette():
            f.write(struct.pack("<I", (b << 16) | (g << 8) | r))


if __name__ == "__main__":
    main()
