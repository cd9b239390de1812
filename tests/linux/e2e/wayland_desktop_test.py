"""The strip on Wayland compositors, headless: sway with swaybar at the bottom, and
wayfire with a bar of the test's own. Everything is read from outside the game:
the screen through grim, the bar's place from the compositor or from the test's
own bar, keys through wtype, clicks through a virtual pointer, the menu through the
accessibility bus; the window below the strip is an X window of the test's own on
the compositor's Xwayland."""

import unittest

from Xlib import X

from tovrel_e2e.accessibility import descendants, showing, wait_for_accessible_window
from tovrel_e2e.compositor import HEIGHT, WIDTH, Compositor
from tovrel_e2e.game import Game, Home
from tovrel_e2e.screen import Screen
from tovrel_e2e.strip import (ARROW_KEY, CELLS, HAND_BUTTON, ROW_TOP, START_LABEL,
                              STRIP_HEIGHT, STRIP_WIDTH, picture, player_hands)
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import wait_until
from tovrel_e2e.wayland_client import Bar, Connection, VirtualPointer

OWN_BAR_HEIGHT = 30
# Points of the strip that are not part of it: right of the score panel, the empty
# band above the board row, an empty board cell.
BESIDE_THE_PICTURES = [(100, 8), (20, 35), (200, 48)]
WINDOW_COLOUR = 0x2050A0  # the test's own window, unlike anything of the strip's


class WaylandDesktop:
    """The checks, the same on each compositor; a subclass names the compositor."""

    kind = None
    scale = 1  # the output's: screen pixels per layout pixel

    def setUp(self):
        # Not GameTestCase's: the test speaks X to the compositor's Xwayland only.
        self.compositor = Compositor(self.kind, self.scale)
        self.width, self.height = WIDTH // self.scale, HEIGHT // self.scale
        self.addCleanup(self.compositor.stop)
        self.connection = Connection(self.compositor.runtime_dir, self.compositor.display_name)
        self.addCleanup(self.connection.close)
        self.pointer = VirtualPointer(self.connection, (self.width, self.height))
        if self.compositor.usable_area() is None:  # no bar of the compositor's own
            Bar(self.connection, OWN_BAR_HEIGHT)
        self.desktop = wait_until(self.bar_shown, 10, what="the bar drawn")  # before the game
        self.home, self.games = Home(), []
        self.screen = Screen(self.compositor.x_display)
        self.addCleanup(self._clean)

    def bar_shown(self):
        """The screen, once the bar is drawn along its bottom edge and holds its
        exclusive zone."""
        area = self.own_bar_area()
        screen = self.screen_pixels()
        if area[3] == self.height or screen[self.height - 1][self.width // 2] == screen[0][0]:
            return None
        return screen

    # --- The desktop and the game -------------------------------------------------------

    def screen_pixels(self):
        """The screen in layout pixels: at scale k each is a block of k x k screen
        pixels, read here at its top-left one."""
        k = self.scale
        return [row[::k] for row in self.compositor.screen()[::k]]

    def own_bar_area(self):
        """The area the bars leave: as the compositor reports it, else above the
        test's own bar."""
        return (self.compositor.usable_area() or
                (0, 0, self.width, self.height - OWN_BAR_HEIGHT))

    def expected_box(self):
        """Where the strip is to stand: at the bottom-left corner of the area that
        the bars leave."""
        area = self.own_bar_area()
        x, y, _, height = area
        return x, y + height - STRIP_HEIGHT, STRIP_WIDTH, STRIP_HEIGHT

    def start_game(self):
        game = Game(self.home, self.compositor.client_env())
        self.games.append(game)
        wait_until(lambda: self.panel_shown(game), 10, what="the score panel above the bar")
        return game

    def strip_pixels(self):
        x, y, width, height = self.expected_box()
        return [row[x:x + width] for row in self.screen_pixels()[y:y + height]]

    def desktop_pixels(self):
        x, y, width, height = self.expected_box()
        return [row[x:x + width] for row in self.desktop[y:y + height]]

    def panel_shown(self, game, below=None):
        """Whether the top rows of the score panel, above its label, are shown where
        the panel's outline lets them, over below (what lies under the strip: the
        desktop unless told)."""
        if not game.running():
            raise AssertionError(f"tovrel ended: {game.wait_for_end()}")
        shown, below, panel = self.strip_pixels(), below or self.desktop_pixels(), picture(0)
        drawn = self.drawn_pixels(shown, below, 0, 0, 48, 3)
        return len(drawn) > 100 and all(shown[y][x] == panel[y][x] for (x, y) in drawn)

    def own_window(self):
        """An X window of the test's own, in one colour, where the compositor puts a
        new window: over the usable area, below the strip. It notes its presses."""
        screen = self.screen
        window = screen.root.create_window(0, 0, self.width, self.height - 100, 0,
                                           X.CopyFromParent,
                                           background_pixel=WINDOW_COLOUR,
                                           event_mask=X.ButtonPressMask)
        window.map()
        screen.display.sync()
        x, y, _, _ = self.expected_box()
        wait_until(lambda: self.screen_pixels()[y - 1][x + 200] == self.window_rgb(), 10,
                   what="the test's own window shown")
        return screen, window

    @staticmethod
    def window_rgb():
        return (WINDOW_COLOUR >> 16 & 0xFF, WINDOW_COLOUR >> 8 & 0xFF, WINDOW_COLOUR & 0xFF)

    def click(self, point, button=1):
        x, y, _, _ = self.expected_box()
        self.pointer.click(x + point[0], y + point[1], button)

    # --- Reading the strip ---------------------------------------------------------------

    def drawn_pixels(self, shown, below, x0, y0, width, height):
        """The pixels of a part of the strip that differ from what lies below it."""
        return [(x, y) for y in range(height) for x in range(width)
                if shown[y0 + y][x0 + x] != below[y0 + y][x0 + x]]

    def picture_in(self, shown, below, x0, y0):
        """The picture number drawn at x0, y0 (16 x 16) over what lies below: 0 for
        none, -1 for pixels that are no picture's."""
        drawn = self.drawn_pixels(shown, below, x0, y0, 16, 16)
        if not drawn:
            return 0
        for number in range(1, 8):
            if all(shown[y0 + y][x0 + x] == picture(number)[y][x] for (x, y) in drawn):
                return number
        return -1

    def board(self, below=None):
        shown = self.strip_pixels()
        below = below or self.desktop_pixels()
        return [self.picture_in(shown, below, 16 * cell, ROW_TOP) for cell in range(CELLS)]

    def assert_nothing_beside_the_pictures(self, shown, below):
        """The band above the board row and everything right of the widgets above it
        show what lies below the strip; each board cell shows a picture or nothing."""
        self.assertEqual(self.drawn_pixels(shown, below, 0, 32, STRIP_WIDTH, 8), [],
                         "drawn in the empty band")
        self.assertEqual(self.drawn_pixels(shown, below, 48, 0, STRIP_WIDTH - 48, 32), [],
                         "drawn right of the widgets")
        board = [self.picture_in(shown, below, 16 * c, ROW_TOP) for c in range(CELLS)]
        self.assertNotIn(-1, board, f"a board cell shows no picture: {board}")
        return board

    # --- The tests ---------------------------------------------------------------------

    def test_the_strip_stands_above_the_bar_and_shows_only_its_pictures(self):
        self.start_game()
        screen = self.screen_pixels()
        x0, y0, width, height = self.expected_box()
        outside = [(x, y) for y in range(self.height) for x in range(self.width)
                   if not (x0 <= x < x0 + width and y0 <= y < y0 + height)
                   and screen[y][x] != self.desktop[y][x]]
        self.assertEqual(outside[:5], [], "drawn outside the strip's place")
        shown, below = self.strip_pixels(), self.desktop_pixels()
        board = self.assert_nothing_beside_the_pictures(shown, below)
        self.assertEqual(sum(4 <= code <= 6 for code in board), 5, f"level one's row: {board}")
        for hand, (x, _) in HAND_BUTTON.items():
            with self.subTest(button=hand):
                self.assertEqual(self.picture_in(shown, below, x - 8, 16), hand)
        # At a scale above 1 each picture's pixel is a sharp block of screen pixels.
        k, full = self.scale, self.compositor.screen()
        blurred = [(x, y) for y in range(16, 32) for x in range(48)
                   if len({full[k * (y0 + y) + j][k * (x0 + x) + i]
                           for i in range(k) for j in range(k)}) != 1]
        self.assertEqual(blurred[:5], [], "the buttons are not drawn at the screen's scale")

    def test_a_click_beside_the_pictures_reaches_the_window_below(self):
        self.start_game()
        screen, window = self.own_window()
        for point in BESIDE_THE_PICTURES:
            with self.subTest(point=point):
                self.click(point)
                presses = wait_until(lambda: screen.presses_on(window), 5,
                                     what="the press on the window below")
                self.assertEqual(len(presses), 1)
        self.click(HAND_BUTTON[1])  # the strip's own
        wait_until(lambda: True, 0.3)
        self.assertEqual(screen.presses_on(window), [], "a press on the rock button went through")

    def test_the_strip_stays_when_another_workspace_is_shown(self):
        game = self.start_game()
        _, window = self.own_window()
        x, y, _, _ = self.expected_box()
        for number, window_shown in ((2, False), (1, True)):
            with self.subTest(workspace=number):
                self.compositor.switch_workspace(number)
                wait_until(lambda: (self.screen_pixels()[y - 1][x + 200] ==
                                    self.window_rgb()) == window_shown, 5,
                           what=f"the test's window {'shown' if window_shown else 'hidden'}")
                below = [[self.window_rgb()] * STRIP_WIDTH] * STRIP_HEIGHT if window_shown else None
                self.assertTrue(self.panel_shown(game, below), f"the strip is gone on {number}")

    def test_keys_after_a_click_queue_hands_that_show_in_the_row(self):
        self.start_game()
        self.click(START_LABEL)
        queued = []
        for hand in (1, 3):
            with self.subTest(hand=hand):
                self.compositor.type_keys(ARROW_KEY[hand])
                queued.insert(0, hand)
                board = wait_until(lambda: (lambda b: b if b[1:1 + len(queued)] == queued
                                            else None)(self.board()), 5,
                                   what=f"the player's hands {queued} in the row")
                self.assertEqual(len(player_hands(board)), len(queued), board)
        self.assert_nothing_beside_the_pictures(self.strip_pixels(), self.desktop_pixels())

    def test_a_right_click_opens_the_popup_menu(self):
        game = self.start_game()
        self.click(HAND_BUTTON[3], button=3)
        menu = wait_for_accessible_window(game, {"window"})
        names = [item.name for item in descendants(menu) if item.getRoleName() == "menu item"]
        self.assertEqual(names[-2:], ["バージョン情報", "終了"])
        x, y, _, _ = self.expected_box()
        screen = self.screen_pixels()
        self.assertTrue(any(screen[row][x + column] != self.desktop[row][x + column]
                            for row in range(max(0, y - 150), y) for column in range(200)),
                        "the menu is not on the screen above the strip")
        self.pointer.click(self.width - 100, self.height // 2)  # away from the menu
        wait_until(lambda: not showing(menu), 5, what="the menu closed by a click elsewhere")
        self.assertTrue(game.running())


class SwayTest(WaylandDesktop, GameTestCase):
    kind = "sway"


class SwayScaledTest(WaylandDesktop, GameTestCase):
    kind = "sway"
    scale = 2


class WayfireTest(WaylandDesktop, GameTestCase):
    kind = "wayfire"


if __name__ == "__main__":
    main()
