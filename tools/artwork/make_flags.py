#!/usr/bin/env python3
"""Draws the national flags of the start page's languages: 24-bit icons of 18 by 12 pixels, with
the same flag at 125, 150 and 200 % for displays of 120, 144 and 192 DPI in the same file.

Usage: make_flags.py FOLDER NAME...  writes FOLDER/NAME.ico for each language name.
"""
import math
import os
import struct
import sys

# The flags are drawn in the coordinates of the 96-DPI size.
WIDTH, HEIGHT = 18, 12
SCALES = (1.0, 1.25, 1.5, 2.0)
SAMPLES = 4  # per pixel and axis; the mean smooths discs, stars and diagonals

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
YELLOW = (255, 205, 0)


def horizontal(*colours):
    """Equal stripes from top to bottom."""
    return lambda x, y: colours[min(int(y * len(colours) / HEIGHT), len(colours) - 1)]


def vertical(*colours):
    """Equal stripes from the hoist to the fly."""
    return lambda x, y: colours[min(int(x * len(colours) / WIDTH), len(colours) - 1)]


def in_disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_polygon(x, y, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def star(cx, cy, r, turn=0.0):
    """The ten corners of a five-pointed star, one point towards angle turn (0 = up)."""
    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.382
        angle = turn + i * math.pi / 5
        points.append((cx + radius * math.sin(angle), cy - radius * math.cos(angle)))
    return points


def near_line(x, y, ax, ay, bx, by, half_width):
    """Within half_width of the infinite line through a and b."""
    dx, dy = bx - ax, by - ay
    return abs((x - ax) * dy - (y - ay) * dx) / math.hypot(dx, dy) <= half_width


def crisp(flag):
    """Samples only the pixel's centre: for shapes that must stay sharp at small sizes."""
    flag.crisp = True
    return flag


def nordic_cross(field, cross_colour, border=None):
    """A cross two pixels wide, nearer the hoist, with an optional border one pixel wide."""
    def draw(x, y):
        if 5 <= x < 7 or 5 <= y < 7:
            return cross_colour
        if border and (4 <= x < 8 or 4 <= y < 8):
            return border
        return field
    return draw


def spain(x, y):
    red, yellow = (170, 21, 27), (241, 191, 0)
    if y < 3 or y >= 9:
        return red
    if 4 <= x < 7 and 4 <= y < 8:  # the arms left of centre: a crown over a red shield
        return (180, 130, 40) if y < 5 else (173, 21, 25) if x < 5.5 or y < 6 else (230, 230, 230)
    return yellow


def united_kingdom(x, y):
    blue, red = (1, 33, 105), (200, 16, 46)
    cx, cy = WIDTH / 2, HEIGHT / 2
    if abs(x - cx) < 1 or abs(y - cy) < 1:
        return red
    if abs(x - cx) < 2 or abs(y - cy) < 2:
        return WHITE
    # The diagonals: white with a narrower red one inside.
    for ax, ay, bx, by in ((0, 0, WIDTH, HEIGHT), (0, HEIGHT, WIDTH, 0)):
        if near_line(x, y, ax, ay, bx, by, 0.6):
            return red
    for ax, ay, bx, by in ((0, 0, WIDTH, HEIGHT), (0, HEIGHT, WIDTH, 0)):
        if near_line(x, y, ax, ay, bx, by, 1.2):
            return WHITE
    return blue


def portugal(x, y):
    green, red = (0, 102, 0), (255, 0, 0)
    cx, cy = 7.2, 6
    if in_disc(x, y, cx, cy, 1.4):
        return WHITE if in_disc(x, y, cx, cy, 0.7) else red  # the shield
    if in_disc(x, y, cx, cy, 3):
        return YELLOW  # the armillary sphere
    return green if x < cx else red


def turkey(x, y):
    red = (227, 10, 23)
    if in_disc(x, y, 6.0, 6, 4.2) and not in_disc(x, y, 7.2, 6, 3.3):
        return WHITE
    if in_polygon(x, y, star(11.8, 6, 2.2, -math.pi / 2)):
        return WHITE
    return red


def china(x, y):
    red = (222, 41, 16)
    if in_polygon(x, y, star(3.3, 3.2, 2.4)):
        return YELLOW
    for sx, sy in ((6.5, 1.5), (7.5, 2.5), (7.5, 4.5), (6.5, 5.5)):
        if abs(x - sx) <= 0.5 and abs(y - sy) <= 0.5:
            return YELLOW
    return red


def czech_republic(x, y):
    blue, red = (17, 69, 126), (215, 20, 26)
    if x < WIDTH / 2 * (1 - abs(y - HEIGHT / 2) / (HEIGHT / 2)):
        return blue
    return WHITE if y < HEIGHT / 2 else red


def greece(x, y):
    blue = (13, 94, 175)
    if x < 7 and y < 7:
        return WHITE if 3 <= x < 4 or 3 <= y < 4 else blue
    # Nine stripes in twelve rows: the three blue stripes at top, middle and bottom are doubled.
    rows = (blue, blue, WHITE, blue, WHITE, blue, blue, WHITE, blue, WHITE, blue, blue)
    return rows[int(y)]


def israel(x, y):
    blue = (0, 56, 184)
    if 1 <= y < 3 or 9 <= y < 11:
        return blue
    cx, cy, r = WIDTH / 2, HEIGHT / 2, 3.1
    up = [(cx, cy - r), (cx + r * 0.866, cy + r / 2), (cx - r * 0.866, cy + r / 2)]
    down = [(cx, cy + r), (cx - r * 0.866, cy - r / 2), (cx + r * 0.866, cy - r / 2)]
    for triangle in (up, down):
        for a, b in zip(triangle, triangle[1:] + triangle[:1]):
            t = ((x - a[0]) * (b[0] - a[0]) + (y - a[1]) * (b[1] - a[1])) / (
                (b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2)
            if 0 <= t <= 1 and near_line(x, y, a[0], a[1], b[0], b[1], 0.35):
                return blue
    return WHITE


def vietnam(x, y):
    red = (218, 37, 29)
    return YELLOW if in_polygon(x, y, star(WIDTH / 2, HEIGHT / 2 + 0.4, 4.3)) else red


def japan(x, y):
    return (188, 0, 45) if in_disc(x, y, WIDTH / 2, HEIGHT / 2, 3.6) else WHITE


FLAGS = {
    'german': horizontal(BLACK, (221, 0, 0), YELLOW),
    'danish': nordic_cross((200, 16, 46), WHITE),
    'spanish': crisp(spain),
    'french': vertical((0, 35, 149), WHITE, (237, 41, 57)),
    'english': crisp(united_kingdom),
    'italian': vertical((0, 146, 70), WHITE, (206, 43, 55)),
    'dutch': horizontal((174, 28, 40), WHITE, (33, 70, 139)),
    'portuguese': portugal,
    'turkish': turkey,
    'bulgarian': horizontal(WHITE, (0, 150, 110), (214, 38, 18)),
    'romanian': vertical((0, 43, 127), (252, 209, 22), (206, 17, 38)),
    'chinese': china,
    'czech': czech_republic,
    'norwegian': nordic_cross((186, 12, 47), (0, 32, 91), WHITE),
    'greek': greece,
    'polish': horizontal(WHITE, (220, 20, 60)),
    'hebrew': israel,
    'vietnamese': vietnam,
    'japanese': japan,
    'hungarian': horizontal((205, 42, 62), WHITE, (67, 111, 77)),
}


def size(scale):
    """Width and height in pixels at this scale, rounded as Windows scales with the DPI."""
    return int(WIDTH * scale + 0.5), int(HEIGHT * scale + 0.5)


def pixel(flag, x, y, scale):
    """RGB of pixel (x, y), (0, 0) the top left: the mean of a grid of samples inside it."""
    if getattr(flag, 'crisp', False):
        return flag((x + 0.5) / scale, (y + 0.5) / scale)
    total = [0, 0, 0]
    for j in range(SAMPLES):
        for i in range(SAMPLES):
            colour = flag((x + (i + 0.5) / SAMPLES) / scale, (y + (j + 0.5) / SAMPLES) / scale)
            for c in range(3):
                total[c] += colour[c]
    n = SAMPLES * SAMPLES
    return tuple((t + n // 2) // n for t in total)


def image(flag, scale):
    """One 24-bit image with an all-opaque AND mask, as an icon file holds it."""
    width, height = size(scale)
    colour_row = (width * 3 + 3) // 4 * 4
    mask_row = (width + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = b''.join(bytes(reversed(pixel(flag, x, y, scale))) for x in range(width))  # BGR
        rows.append(row.ljust(colour_row, b'\0'))
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + bytes(mask_row * height)


def icon(flag):
    """An icon file with the flag at every scale, smallest first."""
    images = [image(flag, scale) for scale in SCALES]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for scale, data in zip(SCALES, images):
        width, height = size(scale)
        directory += struct.pack('<BBBBHHII', width, height, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    return directory + b''.join(images)


def main(folder, names):
    unknown = [name for name in names if name not in FLAGS]
    if unknown:
        sys.exit('no flag drawn for: ' + ', '.join(unknown))
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name + '.ico'), 'wb') as f:
            f.write(icon(FLAGS[name]))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
