#!/usr/bin/env python3
"""Draws the Windows program's icon, a tic-tac-toe board with three marks, into tictactoe.ico
beside this script: 16, 24, 32, 48 and 64 pixels square, 32-bit with alpha, and 256 pixels as
a PNG, as Windows shows in its large views; each size drawn anew from the same shapes with 4x4
samples a pixel. The output depends on nothing but this file, so drawing it again gives the
same bytes.

    draw-icon.py
"""

import math
import struct
import zlib
from pathlib import Path

SIZES = [16, 24, 32, 48, 64, 256]
# Sizes above this are stored as PNG, which Windows reads from Vista on.
LARGEST_BITMAP = 64
SAMPLES = 4

PAPER = (250, 246, 234)
EDGE = (120, 110, 95)
GRID = (60, 60, 60)
CROSS = (192, 57, 43)
NOUGHT = (36, 113, 163)


def segment(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def rounded_square(x, y, margin, radius):
    """Signed distance to a square inset by margin, with rounded corners (negative inside)."""
    qx = abs(x - 0.5) - (0.5 - margin - radius)
    qy = abs(y - 0.5) - (0.5 - margin - radius)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius


def cell_centre(column, row):
    return (0.5 + (column - 1) * 0.27, 0.5 + (row - 1) * 0.27)


def cross(x, y, column, row):
    cx, cy = cell_centre(column, row)
    arm = 0.08
    return min(segment(x, y, cx - arm, cy - arm, cx + arm, cy + arm),
               segment(x, y, cx - arm, cy + arm, cx + arm, cy - arm)) < 0.035


def nought(x, y, column, row):
    cx, cy = cell_centre(column, row)
    return abs(math.hypot(x - cx, y - cy) - 0.085) < 0.032


def colour_at(x, y):
    """The colour at (x, y) of the unit square, top left at (0, 0); None outside the icon."""
    outline = rounded_square(x, y, 0.02, 0.12)
    if outline > 0:
        return None
    if outline > -0.035:
        return EDGE
    for line in (0.365, 0.635):
        if segment(x, y, line, 0.14, line, 0.86) < 0.025 or segment(x, y, 0.14, line, 0.86, line) < 0.025:
            return GRID
    if cross(x, y, 0, 0) or cross(x, y, 2, 2):
        return CROSS
    if nought(x, y, 1, 1):
        return NOUGHT
    return PAPER


def draw(size):
    """Rows of (red, green, blue, alpha), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if colour is not None:
                        covered += 1
                        total = [t + c for t, c in zip(total, colour)]
            if covered:
                row.append(tuple(round(t / covered) for t in total) + (round(255 * covered / SAMPLES**2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap(size):
    """One image of the .ico: a BITMAPINFOHEADER, the pixels bottom-up in BGRA, and an empty AND
    mask, as the alpha channel says what shows."""
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(draw(size)) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png(size):
    """One image of the .ico as a PNG: RGBA, no filter, zlib at its best."""
    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in draw(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    images = [bitmap(size) if size <= LARGEST_BITMAP else png(size) for size in SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, image in zip(SIZES, images):
        # A size of 256 is written as 0.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    (Path(__file__).resolve().parent / "tictactoe.ico").write_bytes(directory + b"".join(images))


if __name__ == "__main__":
    main()
