#!/usr/bin/env python3
"""Writes assets/Floss/SwpMap1.tbl, the thread-code map of the companion
thread list: brand names as the palette holds them, each mapped to the name
printed in the summary file beside a machine export.

Layout (little-endian): a 16-bit entry count, then per entry the key and the
value, each a Windows-1252 text with a 16-bit length.

Run from the repository root: python3 scripts/make_thread_map.py
"""
import os
import struct

# The palette's one brand, spelt out in full for the summary.
ENTRIES = [
    ("Brother Polyester", "Brother Polyester Embroidery Thread"),
]


def field(text):
    data = text.encode("cp1252")
    return struct.pack("<h", len(data)) + data


def main():
    out = struct.pack("<h", len(ENTRIES))
    for key, value in ENTRIES:
        out += field(key) + field(value)
    path = os.path.join(os.path.dirname(__file__), "..", "assets", "Floss", "SwpMap1.tbl")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
