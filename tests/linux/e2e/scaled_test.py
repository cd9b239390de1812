"""The strip on a screen of GDK scale 2 (GDK_SCALE), against the same strip at 1: the
window, its drawn and input shapes and its pictures are the 1x strip enlarged, each
pixel a 2 x 2 block; the label is lettered at the scale; presses land where the
buttons are painted. A scale at which the strip would be wider than the screen is
lowered to the largest at which it fits."""

from tovrel_e2e.accessibility import showing, wait_for_accessible_window
from tovrel_e2e.display import SCREEN_HEIGHT, SCREEN_WIDTH
from tovrel_e2e.input import click, key
from tovrel_e2e.strip import (LEVEL_ONE_SHAPE_PIXELS, ROW_TOP, START_LABEL, STRIP_HEIGHT,
                              STRIP_WIDTH, picture)
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import pause, wait_until

SCALE = 2


def enlarged(pixels, k):
    return {(x * k + dx, y * k + dy) for (x, y) in pixels for dx in range(k) for dy in range(k)}


class ScaledTest(GameTestCase):

    def start_scaled(self):
        return self.start_scaled_at(SCALE)

    def start_scaled_at(self, k):
        game, strip = self.start_game(env={"GDK_SCALE": str(k)})
        wait_until(
            lambda: len(self.screen.shape_pixels(strip)) == LEVEL_ONE_SHAPE_PIXELS * k * k, 5,
            what="the strip's shape at the scale")
        return game, strip

    def test_window_and_both_shapes_are_the_1x_strip_enlarged(self):
        game, strip = self.start_game(env={"GDK_SCALE": "1"})
        outline = self.screen.shape_pixels(strip)
        self.assertEqual(len(outline), LEVEL_ONE_SHAPE_PIXELS)
        game.kill()
        _, strip = self.start_scaled()
        self.assertEqual(self.screen.geometry(strip),
                         (0, SCREEN_HEIGHT - SCALE * STRIP_HEIGHT,
                          SCALE * STRIP_WIDTH, SCALE * STRIP_HEIGHT))
        for kind in ("bounding", "input"):
            with self.subTest(shape=kind):
                self.assertEqual(self.screen.shape_pixels(strip, kind), enlarged(outline, SCALE))

    def test_a_scale_too_large_for_the_screen_is_lowered_until_the_strip_fits(self):
        # At 3 the strip would be 1488 pixels wide; 2 is the most that the screen holds.
        self.assertLess(SCREEN_WIDTH, 3 * STRIP_WIDTH)
        self.assertGreaterEqual(SCREEN_WIDTH, 2 * STRIP_WIDTH)
        game, strip = self.start_game(env={"GDK_SCALE": "1"})
        outline = self.screen.shape_pixels(strip)
        game.kill()
        game, strip = self.start_game(env={"GDK_SCALE": "3"})
        wait_until(
            lambda: len(self.screen.shape_pixels(strip)) == LEVEL_ONE_SHAPE_PIXELS * 4, 5,
            what="the strip's shape at scale 2")
        self.assertEqual(self.screen.geometry(strip),
                         (0, SCREEN_HEIGHT - 2 * STRIP_HEIGHT, 2 * STRIP_WIDTH, 2 * STRIP_HEIGHT))
        self.assertEqual(self.screen.shape_pixels(strip), enlarged(outline, 2))
        self.assertTrue(game.running())

    def test_every_picture_pixel_is_a_block_of_its_own_colour(self):
        _, strip = self.start_scaled()
        x0, y0, width, height = self.screen.geometry(strip)
        shown = self.screen.pixels(x0, y0, width, height)
        shape = self.screen.shape_pixels(strip)
        # The score panel outside its label, the three buttons, the enemy cells.
        places = [(0, 0, 0)] + [(n, 16 * (n - 1), 16) for n in (1, 2, 3)]
        label = {(x, y) for x in range(4, 61) for y in range(4, 13)}
        wrong = []
        for number, left, top in places:
            art = picture(number)
            for (x, y) in shape:
                px, py = x // SCALE - left, y // SCALE - top
                if not (0 <= px < len(art[0]) and 0 <= py < 16):
                    continue
                if number == 0 and (x // SCALE, y // SCALE) in label:
                    continue
                if shown[y][x] != art[py][px]:
                    wrong.append((number, x, y))
        self.assertEqual(wrong[:10], [], f"{len(wrong)} pixels differ from their pictures")
        colours = {shown[y][x] for (x, y) in shape if y >= SCALE * ROW_TOP}
        enemy = set()
        for number in (4, 5, 6):
            enemy.update(c for row in picture(number) for c in row)
        self.assertLessEqual(colours, enemy, "colours on the row that no picture has")

    def test_the_label_is_lettered_at_the_scale_not_enlarged(self):
        _, strip = self.start_scaled()
        x0, y0, _, _ = self.screen.geometry(strip)
        box = self.screen.pixels(x0 + 4 * SCALE, y0 + 4 * SCALE, 43 * SCALE, 9 * SCALE)
        white = [(x, y) for y, row in enumerate(box) for x, c in enumerate(row)
                 if c == (255, 255, 255)]
        self.assertTrue(white, "no caption")
        rows = {y for (_, y) in white}
        self.assertGreaterEqual(max(rows) - min(rows) + 1, 4 * SCALE, "the caption is small")
        blocks_split = any(len({box[by * SCALE + dy][bx * SCALE + dx]
                                for dx in range(SCALE) for dy in range(SCALE)}) > 1
                           for by in range(9) for bx in range(43))
        self.assertTrue(blocks_split, "the caption is a 1x drawing enlarged")

    def test_presses_land_where_the_buttons_are_painted(self):
        game, strip = self.start_scaled()
        x0, y0, _, _ = self.screen.geometry(strip)

        def press(point, button=1):
            # The last screen pixel of the layout pixel aimed at.
            click(x0 + point[0] * SCALE + SCALE - 1, y0 + point[1] * SCALE + SCALE - 1,
                      button)

        press(START_LABEL)
        pause(0.2)
        # A press that the tick handles while it draws an empty row is cancelled by
        # that tick, as the game intends; a player presses again.
        for _ in range(3):
            press((15, 30))  # the rock button's last column
            try:
                wait_until(lambda: self.cell_one(strip) == 1, 1, what="rock at cell 1")
                break
            except AssertionError:
                pass
        self.assertEqual(self.cell_one(strip), 1, "rock is queued at cell 1")
        press((47, 24), button=3)  # the paper button's last column
        menu = wait_for_accessible_window(game, {"window"})
        self.assertTrue(showing(menu))
        key("Escape")

    def cell_one(self, strip):
        """The picture that board cell 1 shows at the scale, 0 for none."""
        x0, y0, _, _ = self.screen.geometry(strip)
        shown = self.screen.pixels(x0 + 16 * SCALE, y0 + ROW_TOP * SCALE, 16 * SCALE,
                                   16 * SCALE)
        for number in (1, 2, 3):
            art = picture(number)
            if all(shown[y][x] == art[y // SCALE][x // SCALE]
                   for y in range(2, 14 * SCALE) for x in range(2, 14 * SCALE)):
                return number
        return 0


if __name__ == "__main__":
    main()
