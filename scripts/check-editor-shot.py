#!/usr/bin/env python3
"""Checks that a screenshot of the whole (otherwise black) screen shows Velmora's editor.

  check-editor-shot.py SHOT.ppm     (binary PPM or PGM, e.g. `xwd -root | convert xwd:- ppm:SHOT.ppm`)

The app's window is found as the box of non-black pixels; the editor (1080 x 480) fills its
bottom, above a one-pixel frame, under the title and notice bars. A few fixed points of the
editor must show its palette: the window background, a panel, the accent of the two section
switches and the text of the title. Each point may move by two pixels and each colour channel
by a little, for the font and anti-aliasing differences between platforms. Exits 0 when every
point matches; prints what it found either way.
"""

import re
import sys

EDITOR_W, EDITOR_H = 1080, 480
TOLERANCE = 16
SEARCH = 2

BACKGROUND = (0x06, 0x0C, 0x0F)
PANEL = (0x10, 0x19, 0x1D)
ACCENT = (0x00, 0xF7, 0xCE)
TEXT = (0xED, 0xF5, 0xF6)

# (what, x, y in the editor, colour)
POINTS = [
    ("background, left margin", 4, 240, BACKGROUND),
    ("background, bottom right corner", 1075, 476, BACKGROUND),
    ("panel, noise gate section", 340, 290, PANEL),
    ("panel, EQ section", 642, 299, PANEL),
    ("accent, noise gate switch", 371, 120, ACCENT),
    ("accent, EQ switch", 750, 120, ACCENT),
    ("text, title 'V'", 37, 41, TEXT),
    ("text, title 'A'", 153, 37, TEXT),
]


def load_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    m = re.match(rb"P([56])\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m or m.group(4) != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM or PGM")
    pixels = data[m.end():]
    if m.group(1) == b"5":  # ImageMagick writes an all-grey picture as PGM
        pixels = bytes(v for v in pixels for _ in range(3))
    return int(m.group(2)), int(m.group(3)), pixels


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, pixels = load_ppm(argv[1])

    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    rows = [y for y in range(height) if any(pixels[(y * width) * 3:((y + 1) * width) * 3])]
    if not rows:
        print("the screen is black: no window")
        return 1
    cols = [x for x in range(width) if any(any(at(x, y)) for y in range(rows[0], rows[-1] + 1, 4))]
    left, right, top, bottom = cols[0], cols[-1], rows[0], rows[-1]
    print(f"window: {right - left + 1} x {bottom - top + 1} at ({left}, {top})")
    if right - left + 1 < EDITOR_W or bottom - top + 1 < EDITOR_H:
        print("the window is smaller than the editor")
        return 1

    origin_x = left + (right - left + 1 - EDITOR_W) // 2
    origin_y = bottom - EDITOR_H  # above the bottom frame
    failed = 0
    for what, x, y, colour in POINTS:
        sx, sy = origin_x + x, origin_y + y
        best = None
        for dy in range(-SEARCH, SEARCH + 1):
            for dx in range(-SEARCH, SEARCH + 1):
                seen = at(sx + dx, sy + dy)
                distance = max(abs(a - b) for a, b in zip(seen, colour))
                if best is None or distance < best[0]:
                    best = (distance, seen)
        ok = best[0] <= TOLERANCE
        failed += not ok
        print(f"{'ok ' if ok else 'BAD'} {what}: expected #{bytes(colour).hex()}, "
              f"nearest #{bytes(best[1]).hex()} at ({sx}, {sy})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
