#!/usr/bin/env python3
"""Draws the application icon, a floppy disk whose label holds lines of
decoded script in the kit's colours, and writes it as a 256 x 256 PNG.

Run again after changing a shape: python3 draw_icon.py quorble-decoder.png
"""
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4  # per side of a pixel, for smooth edges


def rounded_box(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def background_colour(x, y):
    # A deep blue that darkens towards the bottom.
    t = y / SIZE
    return (int(52 - 24 * t), int(56 - 26 * t), int(140 - 66 * t), 255)


DISK = (24, 24, 30, 255)
LABEL = (246, 236, 206, 255)
SCRIPT_LINES = [  # left, top, right, colour: lines of text on the label
    (74, 54, 150, (206, 52, 52, 255)),
    (86, 68, 182, (40, 150, 60, 255)),
    (86, 82, 166, (52, 96, 206, 255)),
    (74, 96, 134, (214, 150, 20, 255)),
]

# Shapes from back to front: each a test of a point and the colour it paints.
SHAPES = [
    (rounded_box(8, 8, 248, 248, 44), background_colour),
    (rounded_box(40, 36, 216, 220, 10), DISK),
    (lambda x, y: 208 <= x <= 217 and 60 <= y <= 80, background_colour),  # write-protect notch
    (rounded_box(60, 44, 196, 110, 6), LABEL),
    *[(rounded_box(left, top, right, top + 7, 3.5), colour) for left, top, right, colour in SCRIPT_LINES],
    (disc(128, 152, 26), (150, 150, 162, 255)),
    (disc(128, 152, 13), background_colour),
    (disc(166, 148, 5), background_colour),  # index hole
    (rounded_box(119, 186, 137, 214, 8), (110, 110, 122, 255)),  # head slot
]


def colour_at(x, y):
    colour = (0, 0, 0, 0)
    for inside, paint in SHAPES:
        if inside(x, y):
            colour = paint(x, y) if callable(paint) else paint
    return colour


def pixel(px, py):
    total = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            r, g, b, a = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    if total[3] == 0:
        return bytes(4)
    return bytes((total[0] // total[3], total[1] // total[3], total[2] // total[3],
                  total[3] // (SAMPLES * SAMPLES)))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
