"""The game's strip on the screen: its size and the shape it starts with, the
pictures of the source tree it is drawn from (and the program's icon), the board
read cell by cell from those pictures, the hands on it, and where the player
clicks and which keys choose a hand."""

import functools
import os
import subprocess

from .wait import wait_until

SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))

STRIP_WIDTH, STRIP_HEIGHT = 496, 56
CELLS = 31
ROW_TOP = 40  # the board row's top within the strip
# The shape of level 1 before the first move: the score panel, the three buttons
# and five enemy hands.
LEVEL_ONE_SHAPE_PIXELS = 2780

# Where the player clicks, in pixels of the strip.
HAND_BUTTON = {1: (8, 24), 2: (24, 24), 3: (40, 24)}
START_LABEL = (20, 8)
ARROW_KEY = {1: "Left", 2: "Down", 3: "Right"}


# --- Pictures of the source tree -----------------------------------------------------

def load_image(path):
    """A picture file of the source tree as rows of (r, g, b)."""
    path = os.path.join(SOURCE_ROOT, path)
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return [[tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
            for y in range(height)]


def load_icon_image(size):
    """The size x size picture of the program's icon file, which holds several."""
    path = os.path.join(SOURCE_ROOT, "menu", "Tovrel.ico")
    frames = subprocess.run(["identify", "-format", "%p %w\n", path], check=True,
                            capture_output=True, text=True).stdout.split("\n")
    index = next(frame.split()[0] for frame in frames if frame.split()[1:] == [str(size)])
    return load_image(os.path.join("menu", f"Tovrel.ico[{index}]"))


@functools.lru_cache(maxsize=None)
def picture(number):
    """The picture rgn/pictures/pic<number>.bmp, read once."""
    return load_image(os.path.join("rgn", "pictures", f"pic{number}.bmp"))


# --- The strip ------------------------------------------------------------------------

def wait_for_strip(screen, game, timeout=10.0):
    """The strip once it is shown with its shape and its first drawing."""
    strip = screen.wait_for_window(game, "Form1", timeout)
    wait_until(lambda: screen.shape_pixels(strip), timeout, what="the strip's shape")
    wait_until(lambda: panel_shown(screen, strip), timeout, what="the strip's drawing")
    return strip


def panel_shown(screen, strip):
    """Whether the top rows of the score panel, above its label, are on the screen."""
    x0, y0, width, _ = screen.geometry(strip)
    k = max(1, width // STRIP_WIDTH)  # the strip on a screen of GDK scale k
    shown = screen.pixels(x0, y0, 48 * k, 3 * k)
    panel = picture(0)
    inside = [(x, y) for (x, y) in screen.shape_pixels(strip) if x < 48 * k and y < 3 * k]
    return inside and all(shown[y][x] == panel[y // k][x // k] for (x, y) in inside)


def read_board(screen, strip):
    """The code each board cell shows: 0 empty, 1..3 player hands, 4..6 enemy
    hands, 7 a burst, -1 a picture that is none of these."""
    x0, y0, _, _ = screen.geometry(strip)
    shape = screen.shape_pixels(strip)
    row = screen.pixels(x0, y0 + ROW_TOP, STRIP_WIDTH, 16)
    codes = []
    for cell in range(CELLS):
        inside = [(x - 16 * cell, y - ROW_TOP) for (x, y) in shape
                  if 16 * cell <= x < 16 * cell + 16 and y >= ROW_TOP]
        codes.append(_picture_in(row, cell, inside))
    return codes


def _picture_in(row, cell, inside):
    if not inside:
        return 0
    for number in range(1, 8):
        drawn = picture(number)
        if all(row[y][16 * cell + x] == drawn[y][x] for (x, y) in inside):
            return number
    return -1


def outline_mismatches(shown, shape):
    """Where the strip's drawing differs from its pictures: shown holds its pixels
    as rows of (r, g, b), shape the pixels of its outline. Returns a text for each
    of the three buttons and the score panel (away from its label) that differs,
    and one when the board's cells show other than level 1's five enemy hands."""
    wrong = []
    for number, left in ((1, 0), (2, 16), (3, 32)):
        button = picture(number)
        if any(shown[y][x] != button[y - 16][x - left] for (x, y) in shape
               if left <= x < left + 16 and 16 <= y < 32):
            wrong.append(f"button {number} differs from its picture")
    panel = picture(0)
    if any(shown[y][x] != panel[y][x] for (x, y) in shape
           if x < 48 and y < 16 and not 3 <= y <= 14):
        wrong.append("the score panel differs from its picture")
    board = [_picture_in(shown[ROW_TOP:ROW_TOP + 16], cell,
                         [(x - 16 * cell, y - ROW_TOP) for (x, y) in shape
                          if 16 * cell <= x < 16 * cell + 16 and y >= ROW_TOP])
             for cell in range(CELLS)]
    if board[:26] != [0] * 26 or not all(4 <= code <= 6 for code in board[26:]):
        wrong.append(f"the board shows {board}")
    return wrong


# --- The hands on the board -----------------------------------------------------------

def enemy_front(board):
    """(cell, hand) of the leftmost enemy hand, or (None, None)."""
    for cell, code in enumerate(board):
        if 4 <= code <= 6:
            return cell, code - 3
    return None, None


def player_hands(board):
    return [cell for cell, code in enumerate(board) if 1 <= code <= 3]


def beating(hand):
    """The hand that beats hand: rock beats scissors, scissors paper, paper rock."""
    return {2: 1, 3: 2, 1: 3}[hand]


def losing_to(hand):
    return {1: 2, 2: 3, 3: 1}[hand]
