#!/usr/bin/env python3
"""Writes the border shapes of assets/Shapes/.

A shape's unit spans the lettering box's full width or height, so the box
is the square [-0.5, 0.5] x [-0.5, 0.5] in shape units whether the border
keeps its proportions or follows the design's. Every outline and both rails
of every band are checked here to enclose that square with a margin, so a
border fitted at size 1.0 clears the lettering.

Usage: scripts/make_shapes.py [folder]   (default: assets/Shapes)
"""
import math
import os
import sys

MARGIN = 0.53  # half side of the square every outline must enclose
STEP = 0.05    # longest step between two points of an outline


def fmt(v):
    s = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def densify(points, closed=True):
    """Straight edges cut into steps of at most STEP."""
    out = []
    pts = points + [points[0]] if closed else points
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        n = max(1, math.ceil(math.hypot(x2 - x1, y2 - y1) / STEP))
        for k in range(n):
            out.append((x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n))
    out.append(pts[-1])
    return out


def curve(f, count):
    """count + 1 points of f(t) for t from 0 to 2 pi, the last equal to the first."""
    pts = [f(2 * math.pi * k / count) for k in range(count)]
    return pts + [pts[0]]


def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def check_encloses(name, poly):
    for k in range(200):
        t = -MARGIN + 2 * MARGIN * k / 199
        for x, y in ((t, -MARGIN), (t, MARGIN), (-MARGIN, t), (MARGIN, t)):
            if not inside(poly, x, y):
                sys.exit(f"{name}: the outline does not enclose the lettering box at ({x:.3f}, {y:.3f})")


def polar_lines(points):
    lines = []
    for x, y in points:
        r = math.hypot(x, y)
        d = math.degrees(math.atan2(y, x)) % 360 if r > 0 else 0
        lines.append(f"{fmt(r)}<{fmt(d)}")
    return lines


def relative_lines(points):
    # Rounded absolute positions first, so the steps add up to a closed walk.
    absolute = [(round(x, 4), round(y, 4)) for x, y in points]
    lines = [f"{fmt(absolute[0][0])};{fmt(absolute[0][1])}"]
    for (x1, y1), (x2, y2) in zip(absolute, absolute[1:]):
        lines.append(f"{fmt(x2 - x1)};{fmt(y2 - y1)}")
    return lines


def fill_lines(rail_a, rail_b):
    assert len(rail_a) == len(rail_b)
    return [f"{fmt(x)};{fmt(y)}" for x, y in rail_a + rail_b]


def rectangle(hw, hh):
    """Corners clockwise from the middle of the top edge (y up)."""
    return [(0, hh), (hw, hh), (hw, -hh), (-hw, -hh), (-hw, hh)]


def rounded_rectangle(hw, hh, radius, per_corner=8):
    pts = []
    corners = [(hw - radius, hh - radius, 90), (hw - radius, -hh + radius, 0),
               (-hw + radius, -hh + radius, 270), (-hw + radius, hh - radius, 180)]
    pts.append((0, hh))
    for cx, cy, start in corners:
        for k in range(per_corner + 1):
            a = math.radians(start - 90 * k / per_corner)
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def heart():
    s, oy = 0.08, 0.12
    def f(t):
        return (s * 16 * math.sin(t) ** 3,
                oy + s * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)))
    return curve(f, 120)


def star(outer=1.3, inner=0.8, tips=5):
    pts = []
    for k in range(2 * tips):
        r = outer if k % 2 == 0 else inner
        a = math.pi / 2 + math.pi * k / tips
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def banner():
    """A ribbon with notched ends and a gentle wave along its long edges."""
    hw, hh, notch, wave = 1.05, 0.62, 0.22, 0.05
    top = [(x, hh + wave * math.cos(math.pi * x / hw)) for x in
           [-hw + 2 * hw * k / 40 for k in range(41)]]
    bottom = [(x, -hh + wave * math.cos(math.pi * x / hw)) for x in
              [hw - 2 * hw * k / 40 for k in range(41)]]
    pts = top + [(hw - notch, 0)] + bottom + [(-hw + notch, 0)]
    return pts


def rect_rail(hw, hh, per_side):
    """A closed rectangular rail with per_side steps on every side, from the top-left corner clockwise."""
    corners = [(-hw, hh), (hw, hh), (hw, -hh), (-hw, -hh), (-hw, hh)]
    pts = []
    for side, ((x1, y1), (x2, y2)) in enumerate(zip(corners, corners[1:])):
        n = per_side[side % 2]
        for k in range(n):
            pts.append((x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n))
    pts.append(corners[-1])
    return pts


def write(folder, name, title, keyword, lines):
    text = f'1,"en:{title}"\r\n{keyword}\r\n{len(lines)}\r\n' + "\r\n".join(lines) + "\r\n"
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.write(text)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "Shapes")
    os.makedirs(folder, exist_ok=True)

    outlines = [
        ("_Circle.txt", "Circle", "POLAR", curve(lambda t: (0.78 * math.cos(t), 0.78 * math.sin(t)), 96)),
        ("_Oval.txt", "Oval", "POLAR", curve(lambda t: (0.95 * math.cos(t), 0.68 * math.sin(t)), 96)),
        ("_Rectangle.txt", "Rectangle", "RELATIVE", densify(rectangle(0.85, 0.62))),
        ("_RoundedRectangle.txt", "Rounded rectangle", "RELATIVE",
         densify(rounded_rectangle(0.88, 0.66, 0.22))),
        ("_Heart.txt", "Heart", "POLAR", heart()),
        ("_Star.txt", "Star", "POLAR", densify(star())),
        ("_Banner.txt", "Banner", "RELATIVE", densify(banner())),
    ]
    for name, title, keyword, pts in outlines:
        check_encloses(name, pts[:-1])
        lines = polar_lines(pts) if keyword == "POLAR" else relative_lines(pts)
        write(folder, name, title, keyword, lines)

    bands = [
        ("_RingBand.txt", "Ring band",
         curve(lambda t: (0.9 * math.cos(t), 0.9 * math.sin(t)), 72),
         curve(lambda t: (0.78 * math.cos(t), 0.78 * math.sin(t)), 72)),
        ("_FrameBand.txt", "Frame band", rect_rail(0.98, 0.74, (38, 29)), rect_rail(0.86, 0.62, (38, 29))),
    ]
    for name, title, outer, inner in bands:
        check_encloses(name + " (outer rail)", outer[:-1])
        check_encloses(name + " (inner rail)", inner[:-1])
        write(folder, name, title, "FILL", fill_lines(outer, inner))


if __name__ == "__main__":
    main()
