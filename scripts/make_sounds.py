#!/usr/bin/env python3
"""Writes the program's three click sounds, assets/Sounds/OrvantelleLet1.wav to 3.wav.

1: the short click of ordinary commands; 2: a soft two-tone pop when a dialog
opens; 3: a lower, longer knock for New project and Exit. 22050 Hz, mono,
16-bit PCM. The output is deterministic, so running the script again gives
the committed files byte for byte.
"""
import math
import os
import random
import struct
import sys

RATE = 22050


def envelope(i, n, attack, decay):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * math.exp(-t / decay) * (1.0 - i / n)


def click(seed, ms, tones, noise, attack, decay, level):
    rnd = random.Random(seed)
    n = int(RATE * ms / 1000)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(amp * math.sin(2 * math.pi * f * t) for f, amp in tones)
        v += noise * (rnd.random() * 2 - 1)
        out.append(v * envelope(i, n, attack, decay) * level)
    return out


def sweep(ms, f0, f1, attack, decay, level):
    n = int(RATE * ms / 1000)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * envelope(i, n, attack, decay) * level)
    return out


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(header + fmt + b"data" + struct.pack("<I", len(data)) + data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "Sounds")
    os.makedirs(folder, exist_ok=True)
    sounds = {
        1: click(1, 25, [(2800, 0.5), (4100, 0.25)], 0.35, 0.0005, 0.004, 0.6),
        2: sweep(30, 900, 1300, 0.002, 0.012, 0.45) + sweep(40, 1400, 1900, 0.002, 0.014, 0.45),
        3: click(3, 90, [(180, 0.7), (360, 0.25)], 0.15, 0.001, 0.025, 0.75),
    }
    for n, samples in sounds.items():
        write_wav(os.path.join(folder, "OrvantelleLet%d.wav" % n), samples)


if __name__ == "__main__":
    main()
