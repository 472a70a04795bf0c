#!/usr/bin/env python3
"""Draws the maker's logo for the wizard frame: 256-colour bitmaps of 87 by 171 pixels and of the
same logo at 125, 150 and 200 % for displays of 120, 144 and 192 DPI.

Usage: make_logo.py FOLDER  writes FOLDER/logo.bmp, logo_125.bmp, logo_150.bmp and logo_200.bmp.
"""
import os
import struct
import sys

# The logo is drawn in the coordinates of the 96-DPI size.
WIDTH, HEIGHT = 87, 171
SCALES = {'logo.bmp': 1.0, 'logo_125.bmp': 1.25, 'logo_150.bmp': 1.5, 'logo_200.bmp': 2.0}


def palette():
    """White, then a ramp from deep blue to light blue, then greys."""
    colours = [(255, 255, 255)]
    for i in range(128):
        t = i / 127.0
        colours.append((int(120 + 110 * t), int(40 + 120 * t), int(10 + 60 * t)))  # BGR blues
    for i in range(256 - len(colours)):
        g = int(255 * i / 126.0) if i < 127 else 255
        colours.append((g, g, g))
    return colours[:256]


def near_segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return (px - qx) ** 2 + (py - qy) ** 2 <= width ** 2


def index(x, y):
    """Palette index at (x, y), in the 96-DPI size's coordinates; (0, 0) is the top left."""
    margin = 6
    if x < margin or x >= WIDTH - margin or y < margin or y >= HEIGHT - margin:
        return 0
    # Three stacked panes, the middle one with a white "V".
    if 60 <= y < 64 or 118 <= y < 122:
        return 0
    if 64 <= y < 118 and (near_segment(x, y, 22, 72, 43, 110, 4) or near_segment(x, y, 64, 72, 43, 110, 4)):
        return 0
    return 1 + min(127, int(127 * (y - margin) / float(HEIGHT - 2 * margin)))


def bitmap(scale):
    """The bytes of one bitmap file at this scale; each pixel takes the colour at its top left."""
    width, height = int(WIDTH * scale + 0.5), int(HEIGHT * scale + 0.5)
    stride = (width + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytes(index(x / scale, y / scale) for x in range(width))
        pixels += row + bytes(stride - width)
    colours = b''.join(bytes((b, g, r, 0)) for (b, g, r) in palette())
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info + colours + bytes(pixels)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, scale in SCALES.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(bitmap(scale))


if __name__ == '__main__':
    main(sys.argv[1])
