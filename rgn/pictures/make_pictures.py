#!/usr/bin/env python3
"""Draw Tovrel's nine board pictures and the program icon.

Running this script (re)writes, next to itself:

    pic0.bmp  48x16  score panel
    pic1.bmp  16x16  rock     (player)
    pic2.bmp  16x16  scissors (player)
    pic3.bmp  16x16  paper    (player)
    pic4.bmp  16x16  rock     (enemy, maroon field)
    pic5.bmp  16x16  scissors (enemy, maroon field)
    pic6.bmp  16x16  paper    (enemy, maroon field)
    pic7.bmp  16x16  burst
    pic8.bmp  48x16  score panel with a red triangle (not shown by the game)

and ../../menu/Tovrel.ico, the program icon: the 32x32 256-colour art,
beside it the same art at 16 and 48 pixels (averaged by area) and at 256
pixels (each pixel an 8x8 block, PNG-compressed as Windows stores its large
icons).

The game clips every picture to a window-region shape: pictures 0-6 and 8
lose exactly their four corner pixels (which are white here), picture 7
keeps exactly its grey flecks (everything else is magenta).  The tests
check the compiled-in pictures against the real shapes
(tests/pictures_test.cpp) and the icon in the version box and the
executable (tests/version_test.cpp).

Standard library only; the BMP and ICO writers are a few lines of struct.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_PATH = os.path.normpath(os.path.join(HERE, "..", "..", "menu", "Tovrel.ico"))

# --------------------------------------------------------------------------
# Colours (R, G, B)
# --------------------------------------------------------------------------

TEAL = (0x00, 0x80, 0x80)
MAROON = (0x80, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
LIGHT = (0xC0, 0xC0, 0xC0)
DARK = (0x80, 0x80, 0x80)
BLACK = (0x00, 0x00, 0x00)
SKIN = (0xFF, 0xD5, 0xBF)
MAGENTA = (0xFF, 0x00, 0xFF)
RED = (0xFF, 0x00, 0x00)

# Characters used in the art grids below.  '.' is transparent: the pixel
# underneath (field, frame) stays as it is.
INK = {
    "K": BLACK,
    "s": SKIN,
    "L": LIGHT,
    "D": DARK,
}
TRANSPARENT = "."

# --------------------------------------------------------------------------
# Hand art, one character per pixel, 16x16, laid over the framed field.
# Field of a 16x16 button: rows 2..14, columns 2..14.  Rock and scissors
# stay inside the field; the open hand reaches over the frame (never over
# the corner pixels, which the window region cuts away).
# --------------------------------------------------------------------------

ROCK = [
    "................",
    "................",
    "................",
    "................",
    ".......KK.KK....",
    "....KK.KssKssK..",
    "...KssKssKssKK..",
    "...KssKssKssKsK.",
    "..KKssKssKssKsK.",
    "..KsKKKKKKKKKsK.",
    "..KsssssssssKsK.",
    "...KKKsssssKssK.",
    "....KsKKKKKsssK.",
    "....KsssssssssK.",
    "....KsssssssssK.",
    "................",
]

SCISSORS = [
    "................",
    "................",
    "................",
    "...KK......KK...",
    "..KssK....KssK..",
    "..KsssK..KsssK..",
    "...KssK..KssK...",
    "...KsssKKsssK...",
    "....KssKKssKK...",
    "...KKssKsssKsK..",
    "..KsssKKKKKKssK.",
    "..KsssssssssKsK.",
    "...KKKsssssKssK.",
    "....KsKKKKKsssK.",
    "....KssssssssK..",
    "................",
]

PAPER = [
    "......KK........",
    ".....KssK.KK....",
    ".KK..KssK.KssK..",
    "KssK.KssK.KssK..",
    "KssK.KssK.KssKK.",
    ".KssKKssKKssKssK",
    ".KssKKssKKssKssK",
    "..KssKssKssKssK.",
    "...KssssssssssK.",
    "KK.KssssssssssK.",
    "KssKsssssssssK..",
    ".KssKssssssssK..",
    "..KsssssssssK...",
    "...KssssssssK...",
    "....KsssssssK...",
    "....KsssssssK...",
]

# --------------------------------------------------------------------------
# Icon art, 32x32, laid over the framed teal square.
# --------------------------------------------------------------------------

ICON_HAND = [
    "................................",
    "................................",
    "................................",
    ".......KKKK.........KKKK........",
    "......KssssK.......KssssK.......",
    "......KssssK.......KssssK.......",
    "......KssssK.......KssssK.......",
    ".......KssssK.....KssssK........",
    ".......KssssK.....KssssK........",
    ".......KssssK.....KssssK........",
    ".......KssssK.....KssssK........",
    "........KssssK...KssssK.........",
    "........KssssK...KssssK.........",
    "........KssssK...KssssK.........",
    ".........KssssK.KssssK..........",
    ".........KssssK.KssssK..........",
    ".........KssssK.KssssKKKK.......",
    ".........KKssssKsssssKsssK......",
    "........KssssssssssssKssssK.....",
    "........KssssssssKKKKKKsssK.....",
    ".......KssssKKKKKssssssKKKK.....",
    ".......KssKKsssssssssssKssK.....",
    ".......KsssssssssssssssKssK.....",
    ".......KssssssssssKKKKKKssK.....",
    ".......KsssssKKKKKssssKKKK......",
    "........KsKKKsssssssssssK.......",
    ".........KsssssssssssssK........",
    "..........KsssssssssssK.........",
    "..........KsssssssssssK.........",
    "..........KsssssssssssK.........",
    "................................",
    "................................",
]

# --------------------------------------------------------------------------
# Burst flecks: per row, half-open column runs [x_from, x_to).
# The window region of the burst is built from exactly these runs.
# --------------------------------------------------------------------------

BURST_RUNS = {
    1: [(1, 3), (8, 10)],
    2: [(0, 3), (8, 10), (11, 13), (14, 16)],
    3: [(0, 2), (4, 6), (11, 16)],
    4: [(4, 6), (7, 9), (13, 15)],
    5: [(7, 9), (10, 12)],
    6: [(1, 3), (5, 8), (10, 12)],
    7: [(1, 3), (5, 7)],
    8: [(11, 13)],
    9: [(9, 14)],
    10: [(5, 7), (9, 11), (12, 14)],
    11: [(2, 4), (5, 7), (14, 16)],
    12: [(1, 4), (8, 10), (14, 16)],
    13: [(1, 3), (7, 10), (13, 15)],
    14: [(3, 5), (7, 9), (12, 15)],
    15: [(3, 5), (12, 14)],
}


def burst_pixels():
    """The set of (x, y) covered by the flecks."""
    return {(x, y) for y, runs in BURST_RUNS.items()
            for a, b in runs for x in range(a, b)}


# Red triangle of picture 8: row r from 3 to 13 is red from column
# 29 - 2r to 19 + 2r inclusive (clipped to the picture).
TRIANGLE_ROWS = range(3, 14)


def triangle_span(r):
    return 29 - 2 * r, 19 + 2 * r


# --------------------------------------------------------------------------
# Tiny raster
# --------------------------------------------------------------------------

class Image:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def copy(self):
        other = Image(self.w, self.h, None)
        other.px = [row[:] for row in self.px]
        return other

    def overlay(self, grid, x0=0, y0=0):
        """Paint an art grid; '.' leaves the pixel below untouched."""
        for dy, line in enumerate(grid):
            for dx, ch in enumerate(line):
                if ch != TRANSPARENT:
                    self.set(x0 + dx, y0 + dy, INK[ch])

    def recolour(self, old, new):
        out = self.copy()
        out.px = [[new if c == old else c for c in row] for row in out.px]
        return out


def framed(w, h, field):
    """A w x h picture with the board frame around a field of one colour.

    Outer ring light grey with white corners, then a dark grey line along
    the top and the left only; the field reaches to row h-2 / column w-2.
    """
    img = Image(w, h, field)
    for x in range(w):
        img.set(x, 0, LIGHT)
        img.set(x, h - 1, LIGHT)
    for y in range(h):
        img.set(0, y, LIGHT)
        img.set(w - 1, y, LIGHT)
    for x in range(1, w - 1):
        img.set(x, 1, DARK)
    for y in range(1, h - 1):
        img.set(1, y, DARK)
    for x, y in corners(w, h):
        img.set(x, y, WHITE)
    return img


def corners(w, h):
    return [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

def score_panel():
    img = framed(48, 16, TEAL)
    img.set(47, 8, BLACK)       # the panel's single dark mark, right edge
    return img


def hand_button(art):
    img = framed(16, 16, TEAL)
    img.overlay(art)
    return img


def burst():
    img = Image(16, 16, MAGENTA)
    flecks = burst_pixels()
    for x, y in flecks:
        # Debris look: a fleck is lit where the pixel above or to its left
        # is empty, shaded elsewhere.
        lit = (x, y - 1) not in flecks or (x - 1, y) not in flecks
        img.set(x, y, LIGHT if lit else DARK)
    return img


def triangle_panel():
    img = score_panel()
    for r in TRIANGLE_ROWS:
        a, b = triangle_span(r)
        for x in range(max(a, 0), min(b, img.w - 1) + 1):
            img.set(x, r, RED)
    return img


def all_pictures():
    rock, scissors, paper = (hand_button(a) for a in (ROCK, SCISSORS, PAPER))
    return [
        score_panel(),
        rock,
        scissors,
        paper,
        rock.recolour(TEAL, MAROON),
        scissors.recolour(TEAL, MAROON),
        paper.recolour(TEAL, MAROON),
        burst(),
        triangle_panel(),
    ]


def icon_picture():
    """32x32: teal square in a raised two-pixel grey bevel, with a V hand."""
    img = Image(32, 32, TEAL)
    for i in range(2):
        for k in range(i, 32 - i):
            img.set(k, i, LIGHT)            # top
            img.set(i, k, LIGHT)            # left
            img.set(k, 31 - i, DARK)        # bottom
            img.set(31 - i, k, DARK)        # right
    img.overlay(ICON_HAND)
    return img


# --------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------

def bmp_bytes(img):
    """24-bit BI_RGB bitmap, bottom-up, rows padded to 4 bytes."""
    stride = (img.w * 3 + 3) & ~3
    pad = b"\0" * (stride - img.w * 3)
    rows = []
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for r, g, b in img.px[y]:
            row += bytes((b, g, r))
        rows.append(bytes(row) + pad)
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0,
                       len(data), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + data


def area_average(img, size):
    """img scaled to size x size by area averaging: every source pixel
    repeated to a common multiple of both sizes, then averaged in blocks.
    Colours stay true where the art is flat; edges blend as they shrink."""
    common = img.w * size // gcd(img.w, size)
    up, down = common // img.w, common // size
    out = Image(size, size, None)
    for y in range(size):
        for x in range(size):
            total = [0, 0, 0]
            for sy in range(y * down, (y + 1) * down):
                for sx in range(x * down, (x + 1) * down):
                    colour = img.get(sx // up, sy // up)
                    for i in range(3):
                        total[i] += colour[i]
            n = down * down
            out.set(x, y, tuple((t + n // 2) // n for t in total))
    return out


def pixel_blocks(img, factor):
    """img enlarged by factor, each pixel becoming a factor x factor block."""
    out = Image(img.w * factor, img.h * factor, None)
    for y in range(out.h):
        for x in range(out.w):
            out.set(x, y, img.get(x // factor, y // factor))
    return out


def gcd(a, b):
    while b:
        a, b = b, a % b
    return a


def dib_icon_image(img):
    """One icon image as a palettised 8-bit DIB with an all-clear AND mask."""
    colours = []
    for row in img.px:
        for c in row:
            if c not in colours:
                colours.append(c)
    if BLACK in colours:                    # black first; the rest of the
        colours.remove(BLACK)               # table is padding in black
    colours.insert(0, BLACK)
    assert len(colours) <= 256
    palette = colours + [BLACK] * (256 - len(colours))
    index = {c: i for i, c in enumerate(colours)}

    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    xor = b"".join(bytes(index[c] for c in img.px[y])
                   for y in range(img.h - 1, -1, -1))
    mask_stride = ((img.w + 31) // 32) * 4
    andmask = b"\0" * (mask_stride * img.h)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 8, 0,
                       len(xor) + len(andmask), 0, 0, 256, 0)
    return info + pal + xor + andmask, 8


def png_icon_image(img):
    """One icon image as an opaque 32-bit RGBA PNG."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    raw = b"".join(b"\0" + b"".join(bytes((r, g, b, 255)) for r, g, b in row)
                   for row in img.px)
    header = struct.pack(">IIBBBBB", img.w, img.h, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    return png, 32


def icon_images():
    """The icon's images, smallest first: (picture, encoded bytes, bit count)."""
    art = icon_picture()
    images = [area_average(art, 16), art, area_average(art, 48)]
    encoded = [(img,) + dib_icon_image(img) for img in images]
    large = pixel_blocks(art, 8)
    encoded.append((large,) + png_icon_image(large))
    return encoded


def ico_bytes(images):
    """An .ico file of the given (picture, bytes, bit count) images."""
    icondir = struct.pack("<HHH", 0, 1, len(images))
    entries, bodies = b"", b""
    offset = 6 + 16 * len(images)
    for img, body, bits in images:
        # A side of 256 is written as 0: the field is one byte.
        entries += struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1,
                               bits, len(body), offset + len(bodies))
        bodies += body
    return icondir + entries + bodies


def picture_path(i):
    return os.path.join(HERE, "pic%d.bmp" % i)


def write_all():
    for i, img in enumerate(all_pictures()):
        with open(picture_path(i), "wb") as f:
            f.write(bmp_bytes(img))
    with open(ICON_PATH, "wb") as f:
        f.write(ico_bytes(icon_images()))


if __name__ == "__main__":
    write_all()
    print("wrote pic0.bmp .. pic8.bmp and %s" % ICON_PATH)
