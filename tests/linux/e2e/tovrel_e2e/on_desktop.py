"""What the strip is to be on every desktop, checked from outside the program
against the desktop's own bar: docked at the left above the bar at its size,
nothing drawn outside its outline, its outline's pixels those of the pictures,
clicks beside the pictures going to the window below, keys after a click on it
queuing a hand, a right click opening the popup menu, and the strip still shown
on another workspace.

StripOnDesktop is mixed into a GameTestCase whose desktop (desktops.X11Desktop or
one like it) runs on the test's display; each check fails with what it saw."""

from .accessibility import open_popup_menu, showing
from .input import click_on, key, point_at
from .screen import take_screenshot
from .strip import (ARROW_KEY, HAND_BUTTON, START_LABEL, STRIP_HEIGHT, STRIP_WIDTH,
                    outline_mismatches, panel_shown, read_board)
from .wait import wait_until

BACKDROP = 0xFF00FF  # the colour of the test's window below the strip
BACKDROP_RGB = (0xFF, 0x00, 0xFF)
MARGIN = 4  # how far around the strip a frame or border is looked for
BESIDE_THE_PICTURES = (100, 8)  # right of the score panel, in pixels of the strip


class StripOnDesktop:
    """The checks; self.desktop, self.screen and self.strip are set by the test."""

    def expected_box(self):
        """Left edge of the screen, bottom edge on the bar's top, at its size."""
        _, bar_top, _, _ = self.desktop.bar()
        return (0, bar_top - STRIP_HEIGHT, STRIP_WIDTH, STRIP_HEIGHT)

    def check_docked_above_the_bar(self):
        wanted = self.expected_box()
        try:
            wait_until(lambda: self.screen.geometry(self.strip) == wanted, 5,
                       what="the strip docked above the bar")
        except AssertionError:
            self.assertEqual(self.screen.geometry(self.strip), wanted,
                             f"the strip's place and size; the bar is {self.desktop.bar()}")

    def put_backdrop(self):
        """A window of the test's own below the strip, as the desktop's background is,
        in a colour that no picture has; the part of the screen looked at is the
        strip and a margin around it, but for the bar below."""
        self.backdrop = self.screen.desktop_window(BACKDROP, self.desktop.backdrop_kind)
        self.addCleanup(self.backdrop.destroy)
        x, y, width, height = self.screen.geometry(self.strip)
        left, top = max(0, x - MARGIN), y - MARGIN
        right, bottom = x + width + MARGIN, y + height
        # Inside the backdrop's own pixels: a tiling manager gives it a border.
        bx, by, bwidth, bheight = self.screen.geometry(self.backdrop)
        left, top = max(left, bx), max(top, by)
        right, bottom = min(right, bx + bwidth), min(bottom, by + bheight)
        self.backdrop_box = (left, top, right - left, bottom - top)

    def check_nothing_drawn_outside_the_outline(self):
        x0, y0, width, height = self.screen.geometry(self.strip)
        bx, by, bwidth, bheight = self.backdrop_box
        shape = self.screen.shape_pixels(self.strip)

        def stray():
            shown = self.screen.pixels(bx, by, bwidth, bheight)
            return [(x + bx, y + by) for y in range(bheight) for x in range(bwidth)
                    if shown[y][x] != BACKDROP_RGB and
                    (x + bx - x0, y + by - y0) not in shape]
        try:
            wait_until(lambda: not stray(), 3, what="only the backdrop around the pictures")
        except AssertionError:
            points = stray()
            shown = self.screen.pixels(bx, by, bwidth, bheight)
            self.fail(f"{len(points)} pixels drawn outside the outline, as "
                      f"{[(p, shown[p[1] - by][p[0] - bx]) for p in points[:3]]}; "
                      f"the strip is at {(x0, y0)}")
        self.assertTrue(all(0 <= x < width and 0 <= y < height for (x, y) in shape))

    def check_outline_shows_the_pictures(self):
        x0, y0, width, height = self.screen.geometry(self.strip)
        shown = self.screen.pixels(x0, y0, width, height)
        take_screenshot(f"desktop-{self.desktop.name}.png", *self.backdrop_box)
        self.assertEqual(outline_mismatches(shown, self.screen.shape_pixels(self.strip)), [])

    def check_click_beside_the_pictures_reaches_the_window_below(self):
        self.screen.presses_on(self.backdrop)  # forgets what came before
        click_on(self.screen, self.strip, BESIDE_THE_PICTURES)
        arrived = []
        wait_until(lambda: arrived.extend(self.screen.presses_on(self.backdrop)) or arrived, 3,
                   what="the click beside the pictures on the window below")
        x0, y0, _, _ = self.screen.geometry(self.strip)
        bx, by, _, _ = self.screen.geometry(self.backdrop)
        self.assertEqual(arrived, [(x0 + BESIDE_THE_PICTURES[0] - bx,
                                    y0 + BESIDE_THE_PICTURES[1] - by)])

    def check_keys_after_a_click_queue_a_hand(self):
        """A click on the score label starts the game and, as a click on a window does,
        gives the strip the keyboard; the left arrow then queues a rock in cell 1."""
        self.screen.hold_keys_without_repeat(self)
        click_on(self.screen, self.strip, START_LABEL)
        point_at(self.screen, self.strip, HAND_BUTTON[2])
        key(ARROW_KEY[1])
        try:
            wait_until(lambda: read_board(self.screen, self.strip)[1] == 1, 3,
                       what="a rock in cell 1")
        except AssertionError:
            self.fail(f"no rock queued after the key; the row shows "
                      f"{read_board(self.screen, self.strip)}")

    def check_right_click_opens_the_menu(self):
        menu = open_popup_menu(self.screen, self.game, self.strip)
        key("Escape")
        wait_until(lambda: not showing(menu), 3, what="the menu to close")

    def check_shown_on_another_workspace(self):
        before = self.desktop.current_workspace()
        self.desktop.show_workspace(1 if before != 1 else 0)
        try:
            self.assertTrue(wait_until(lambda: panel_shown(self.screen, self.strip), 3,
                                       what="the strip drawn on the other workspace"))
            self.assertEqual(self.screen.geometry(self.strip), self.expected_box())
        finally:
            self.desktop.show_workspace(before)
