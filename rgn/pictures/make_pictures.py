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

and ../../menu/Tovrel.ico, the 32x32 256-colour program icon.

The game clips every picture to a window-region shape: pictures 0-6 and 8
lose exactly their four corner pixels (which are white here), picture 7
keeps exactly its grey flecks (everything else is magenta).  Those
rules are checked by `make_pictures.py --check`, which reads the written
files back and exits non-zero when something is off.

Standard library only; the BMP and ICO writers are a few lines of struct.
"""

import os
import struct
import sys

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


def read_bmp(path):
    """Read back a file written by bmp_bytes (24-bit, bottom-up)."""
    with open(path, "rb") as f:
        raw = f.read()
    magic, _, _, _, offset = struct.unpack_from("<2sIHHI", raw, 0)
    size, w, h, planes, bits, comp = struct.unpack_from("<IiiHHI", raw, 14)
    if magic != b"BM" or size != 40 or planes != 1 or bits != 24 or comp != 0 or h <= 0:
        raise ValueError("%s: not a plain 24-bit bottom-up bitmap" % path)
    stride = (w * 3 + 3) & ~3
    img = Image(w, h, None)
    for y in range(h):
        base = offset + (h - 1 - y) * stride
        for x in range(w):
            b, g, r = raw[base + 3 * x: base + 3 * x + 3]
            img.px[y][x] = (r, g, b)
    return img


def ico_bytes(img):
    """One 32x32 8-bit palettised image with an all-clear AND mask."""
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
    body = info + pal + xor + andmask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", img.w, img.h, 0, 0, 1, 8, len(body), 6 + 16)
    return icondir + entry + body


def read_ico(path):
    with open(path, "rb") as f:
        raw = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", raw, 0)
    w, h, ncol, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", raw, 6)
    hsize, bw, bh, bplanes, bbits, comp = struct.unpack_from("<IiiHHI", raw, offset)
    if (reserved, kind, count) != (0, 1, 1) or (w, h, bits) != (32, 32, 8):
        raise ValueError("icon directory")
    if (hsize, bw, bh, bplanes, bbits, comp) != (40, 32, 64, 1, 8, 0):
        raise ValueError("icon bitmap header")
    pal_at = offset + 40
    palette = [tuple(raw[pal_at + 4 * i: pal_at + 4 * i + 3][::-1]) for i in range(256)]
    xor_at = pal_at + 1024
    img = Image(32, 32, None)
    for y in range(32):
        row = raw[xor_at + (31 - y) * 32: xor_at + (32 - y) * 32]
        img.px[y] = [palette[i] for i in row]
    mask = raw[xor_at + 1024: xor_at + 1024 + 128]
    if len(mask) != 128 or any(mask) or offset + size != len(raw):
        raise ValueError("icon mask")
    return img


def picture_path(i):
    return os.path.join(HERE, "pic%d.bmp" % i)


def write_all():
    for i, img in enumerate(all_pictures()):
        with open(picture_path(i), "wb") as f:
            f.write(bmp_bytes(img))
    with open(ICON_PATH, "wb") as f:
        f.write(ico_bytes(icon_picture()))


# --------------------------------------------------------------------------
# Self-check of the written files
# --------------------------------------------------------------------------

def enclosed_field(img, field):
    """Field pixels that cannot reach the picture's edge without crossing
    the hand: these would be holes inside the hand."""
    def open_px(x, y):
        return img.get(x, y) not in (BLACK, SKIN)

    todo = [(x, y) for y in range(img.h) for x in range(img.w)
            if (x in (0, img.w - 1) or y in (0, img.h - 1)) and open_px(x, y)]
    seen = set(todo)
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if (0 <= nx < img.w and 0 <= ny < img.h and (nx, ny) not in seen
                    and open_px(nx, ny)):
                seen.add((nx, ny))
                todo.append((nx, ny))
    return [(x, y) for y in range(img.h) for x in range(img.w)
            if img.get(x, y) == field and (x, y) not in seen]


def check():
    problems = []

    def need(cond, msg):
        if not cond:
            problems.append(msg)

    pics = [read_bmp(picture_path(i)) for i in range(9)]
    sizes = [(48, 16)] + [(16, 16)] * 7 + [(48, 16)]
    for i, (img, size) in enumerate(zip(pics, sizes)):
        need((img.w, img.h) == size, "pic%d: size %dx%d" % (i, img.w, img.h))

    # Framed pictures: white exactly at the four corners.
    for i in (0, 1, 2, 3, 4, 5, 6, 8):
        img = pics[i]
        whites = {(x, y) for y in range(img.h) for x in range(img.w)
                  if img.get(x, y) == WHITE}
        need(whites == set(corners(img.w, img.h)), "pic%d: white pixels %s" % (i, sorted(whites)))

    # Frame lines and field of the panels.
    for i in (0, 8):
        img = pics[i]
        want = framed(48, 16, TEAL)
        want.set(47, 8, BLACK)
        diff = [(x, y) for y in range(16) for x in range(48)
                if img.get(x, y) != want.get(x, y)
                and not (i == 8 and img.get(x, y) == RED)]
        need(not diff, "pic%d: differs from the plain panel at %s" % (i, diff[:8]))
    need(pics[0].get(47, 8) == BLACK, "pic0: no black pixel at 47,8")
    blacks = [(x, y) for y in range(16) for x in range(48) if pics[0].get(x, y) == BLACK]
    need(blacks == [(47, 8)], "pic0: black pixels %s" % blacks)

    # Triangle of picture 8.
    reds = {(x, y) for y in range(16) for x in range(48) if pics[8].get(x, y) == RED}
    want_reds = {(x, r) for r in TRIANGLE_ROWS for x in range(48)
                 if triangle_span(r)[0] <= x <= triangle_span(r)[1]}
    need(reds == want_reds, "pic8: red pixels differ from the triangle")
    other = [(x, y) for y in range(16) for x in range(48)
             if (x, y) not in reds and pics[8].get(x, y) != pics[0].get(x, y)]
    need(not other, "pic8: differs from pic0 outside the triangle at %s" % other[:8])

    # Hand buttons: only the expected colours; frame intact except where
    # the open hand reaches over it; enemy versions are teal -> maroon.
    for i in (1, 2, 3):
        img = pics[i]
        plain = framed(16, 16, TEAL)
        for y in range(16):
            for x in range(16):
                c = img.get(x, y)
                on_frame = x in (0, 1, 15) or y in (0, 1, 15)
                need(c in (TEAL, LIGHT, DARK, WHITE, BLACK, SKIN),
                     "pic%d: stray colour %s at %d,%d" % (i, c, x, y))
                if on_frame and c != plain.get(x, y):
                    need(i == 3 and c in (BLACK, SKIN),
                         "pic%d: frame overdrawn at %d,%d" % (i, x, y))
                if not on_frame and c in (LIGHT, DARK):
                    problems.append("pic%d: grey in the field at %d,%d" % (i, x, y))
        hand = sum(1 for y in range(16) for x in range(16) if img.get(x, y) in (BLACK, SKIN))
        need(hand > 40, "pic%d: hand missing" % i)
        trapped = enclosed_field(img, TEAL)
        need(not trapped, "pic%d: field pixels shut in by the hand at %s" % (i, trapped[:8]))
    over = sum(1 for y in range(16) for x in range(16)
               if (x in (0, 1, 15) or y in (0, 1, 15))
               and pics[3].get(x, y) in (BLACK, SKIN))
    need(over > 0, "pic3: the hand does not reach over the frame")

    for i in (1, 2, 3):
        a, b = pics[i], pics[i + 3]
        for y in range(16):
            for x in range(16):
                ca, cb = a.get(x, y), b.get(x, y)
                want = MAROON if ca == TEAL else ca
                need(cb == want, "pic%d: %d,%d is %s, expected %s" % (i + 3, x, y, cb, want))
                need(ca != MAROON, "pic%d: maroon at %d,%d" % (i, x, y))

    # Burst: non-magenta exactly at the flecks, which are grey.
    img = pics[7]
    flecks = {(x, y) for y in range(16) for x in range(16) if img.get(x, y) != MAGENTA}
    need(flecks == burst_pixels(), "pic7: flecks differ from the run table")
    need(len(burst_pixels()) == 87, "pic7: run table holds %d pixels" % len(burst_pixels()))
    need(all(img.get(x, y) in (LIGHT, DARK) for x, y in flecks), "pic7: fleck colour")
    need({img.get(x, y) for x, y in flecks} == {LIGHT, DARK}, "pic7: flecks not two-tone")

    # Icon.
    try:
        icon = read_ico(ICON_PATH)
        need(icon.px == icon_picture().px, "icon: pixels differ from the drawing")
        need(not enclosed_field(icon, TEAL), "icon: teal shut in by the hand")
    except (OSError, ValueError, struct.error) as e:
        problems.append("icon: %s" % e)

    for p in problems:
        print("FAIL", p)
    if problems:
        return 1
    print("ok: 9 pictures and the icon")
    return 0


if __name__ == "__main__":
    if "--check" in sys.argv[1:]:
        sys.exit(check())
    write_all()
    print("wrote pic0.bmp .. pic8.bmp and %s" % ICON_PATH)
