"""The checks of on_desktop, under the same names, on a Wayland compositor: what
the strip is to be, read from outside through the compositor's screen (grim),
its bar's geometry, a virtual pointer, wtype and the accessibility bus, with an
X window of the test's own on the compositor's Xwayland as the window below.

StripOnWaylandDesktop is mixed into a test whose self.compositor (a started
compositor.Compositor), self.pointer, self.screen (an X connection to its
Xwayland) and self.game the test sets; self.desktop_shown is the screen before
the game, in layout pixels."""

from Xlib import X

from .accessibility import (VERSION_TITLE, descendants, extents, menu_item, showing,
                            wait_for_accessible_window)
from .compositor import HEIGHT, WIDTH
from .strip import (ARROW_KEY, CELLS, HAND_BUTTON, ROW_TOP, START_LABEL, STRIP_HEIGHT,
                    STRIP_WIDTH, picture)
from .wait import pause, wait_until

OWN_BAR_HEIGHT = 30
# Points of the strip that are not part of it: right of the score panel, the empty
# band above the board row, an empty board cell.
BESIDE_THE_PICTURES = [(100, 8), (20, 35), (200, 48)]
BACKDROP = 0xFF00FF  # the test's own window below the strip, a colour no picture has
BACKDROP_RGB = (0xFF, 0x00, 0xFF)


class StripOnWaylandDesktop:
    """The checks; see the module's text for what the test sets."""

    @property
    def width(self):
        return WIDTH // self.compositor.scale

    @property
    def height(self):
        return HEIGHT // self.compositor.scale

    # --- The screen in layout pixels -----------------------------------------------------

    def screen_pixels(self):
        """The screen in layout pixels: at scale k each is a block of k x k screen
        pixels, read here at its top-left one."""
        k = self.compositor.scale
        return [row[::k] for row in self.compositor.screen()[::k]]

    def usable_area(self):
        """The area the bars leave: as the compositor reports it, else above the
        test's own bar."""
        return (self.compositor.usable_area() or
                (0, 0, self.width, self.height - OWN_BAR_HEIGHT))

    def bar_drawn(self):
        """The screen, once the bar is drawn along the bottom edge and holds its
        exclusive zone; None before."""
        screen = self.screen_pixels()
        if (self.usable_area()[3] == self.height or
                screen[self.height - 1][self.width // 2] == screen[0][0]):
            return None
        return screen

    def expected_box(self):
        """At the bottom-left corner of the area that the bars leave, at its size."""
        x, y, _, height = self.usable_area()
        return x, y + height - STRIP_HEIGHT, STRIP_WIDTH, STRIP_HEIGHT

    def strip_part(self, screen):
        x, y, width, height = self.expected_box()
        return [row[x:x + width] for row in screen[y:y + height]]

    # --- Reading the strip -----------------------------------------------------------------

    @staticmethod
    def drawn_pixels(shown, below, x0, y0, width, height):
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

    def below_the_strip(self, backdrop):
        if backdrop:
            return [[BACKDROP_RGB] * STRIP_WIDTH] * STRIP_HEIGHT
        return self.strip_part(self.desktop_shown)

    def board(self, backdrop=False):
        shown, below = self.strip_part(self.screen_pixels()), self.below_the_strip(backdrop)
        return [self.picture_in(shown, below, 16 * cell, ROW_TOP) for cell in range(CELLS)]

    def panel_shown(self, backdrop=False):
        """Whether the top rows of the score panel, above its label, are shown where
        the panel's outline lets them, at the strip's place."""
        if not self.game.running():
            raise AssertionError(f"tovrel ended: {self.game.wait_for_end()}")
        shown, below = self.strip_part(self.screen_pixels()), self.below_the_strip(backdrop)
        drawn = self.drawn_pixels(shown, below, 0, 0, 48, 3)
        return len(drawn) > 100 and all(shown[y][x] == picture(0)[y][x] for (x, y) in drawn)

    def click(self, point, button=1):
        """Clicks at point, in pixels of the strip."""
        x, y, _, _ = self.expected_box()
        self.pointer.click(x + point[0], y + point[1], button)

    def backdrop_shown(self):
        x, y, _, _ = self.expected_box()
        return self.screen_pixels()[y - 1][x + 200] == BACKDROP_RGB

    # --- The checks ----------------------------------------------------------------------

    def check_docked_above_the_bar(self):
        try:
            wait_until(self.panel_shown, 10, what="the score panel above the bar")
        except AssertionError:
            self.fail(f"the strip is not at {self.expected_box()}; the bars leave "
                      f"{self.usable_area()}")

    def check_nothing_drawn_outside_the_outline(self):
        screen = self.screen_pixels()
        x0, y0, width, height = self.expected_box()
        outside = [(x, y) for y in range(self.height) for x in range(self.width)
                   if not (x0 <= x < x0 + width and y0 <= y < y0 + height)
                   and screen[y][x] != self.desktop_shown[y][x]]
        self.assertEqual(outside[:5], [], "drawn outside the strip's place")
        shown, below = self.strip_part(screen), self.strip_part(self.desktop_shown)
        self.assertEqual(self.drawn_pixels(shown, below, 0, 32, STRIP_WIDTH, 8), [],
                         "drawn in the empty band")
        self.assertEqual(self.drawn_pixels(shown, below, 48, 0, STRIP_WIDTH - 48, 32), [],
                         "drawn right of the widgets")

    def check_outline_shows_the_pictures(self):
        shown = self.strip_part(self.screen_pixels())
        below = self.strip_part(self.desktop_shown)
        board = [self.picture_in(shown, below, 16 * c, ROW_TOP) for c in range(CELLS)]
        self.assertNotIn(-1, board, f"a board cell shows no picture: {board}")
        self.assertEqual(sum(4 <= code <= 6 for code in board), 5, f"level one's row: {board}")
        for hand, (x, _) in HAND_BUTTON.items():
            self.assertEqual(self.picture_in(shown, below, x - 8, 16), hand, f"button {hand}")
        # At a scale above 1 each picture's pixel is a sharp block of screen pixels.
        k, full = self.compositor.scale, self.compositor.screen()
        x0, y0, _, _ = self.expected_box()
        blurred = [(x, y) for y in range(16, 32) for x in range(48)
                   if len({full[k * (y0 + y) + j][k * (x0 + x) + i]
                           for i in range(k) for j in range(k)}) != 1]
        self.assertEqual(blurred[:5], [], "the buttons are not drawn at the screen's scale")

    def put_backdrop(self):
        """An X window of the test's own, in one colour, where the compositor puts a
        new window: over the usable area, below the strip. It notes its presses."""
        self.backdrop = self.screen.root.create_window(
            0, 0, self.width, self.height - 100, 0, X.CopyFromParent,
            background_pixel=BACKDROP, event_mask=X.ButtonPressMask)
        self.backdrop.map()
        self.screen.display.sync()
        wait_until(self.backdrop_shown, 10, what="the test's own window shown")

    def check_click_beside_the_pictures_reaches_the_window_below(self):
        self.screen.presses_on(self.backdrop)  # forgets what came before
        for point in BESIDE_THE_PICTURES:
            self.click(point)
            presses = wait_until(lambda: self.screen.presses_on(self.backdrop), 5,
                                 what=f"the press at {point} on the window below")
            self.assertEqual(len(presses), 1, point)
        self.click(HAND_BUTTON[1])  # the strip's own: while waiting it does nothing
        pause(0.3)
        self.assertEqual(self.screen.presses_on(self.backdrop), [],
                         "a press on the rock button went through")

    def check_keys_after_a_click_queue_a_hand(self):
        """A click on the score label starts the game and gives the strip the
        keyboard; the left arrow then queues a rock in cell 1, the right arrow a
        paper in front of it. After a click on another window the keys are its."""
        self.click(START_LABEL)
        queued = []
        for hand in (1, 3):
            self.compositor.type_keys(ARROW_KEY[hand])
            queued.insert(0, hand)
            try:
                wait_until(lambda: self.board(backdrop=True)[1:1 + len(queued)] == queued, 5,
                           what=f"the hands {queued} in the row")
            except AssertionError:
                self.fail(f"not {queued} after the keys; the row shows "
                          f"{self.board(backdrop=True)}")
        # A click on another window takes the keyboard away: keys then go there.
        self.click(BESIDE_THE_PICTURES[0])
        self.compositor.type_keys(ARROW_KEY[2])
        pause(0.5)
        self.assertEqual(self.board(backdrop=True)[1:4], queued + [0],
                         "a key queued a hand after another window was clicked")

    def check_right_click_opens_the_menu(self):
        self.click(HAND_BUTTON[3], button=3)
        menu = wait_for_accessible_window(self.game, {"window"})
        names = [item.name for item in descendants(menu) if item.getRoleName() == "menu item"]
        self.assertEqual(names[-2:], ["バージョン情報", "終了"])
        x, y, _, _ = self.expected_box()
        screen = self.screen_pixels()
        self.assertTrue(any(screen[row][x + column] != BACKDROP_RGB
                            for row in range(max(0, y - 150), y) for column in range(200)),
                        "the menu is not on the screen above the strip")
        self.pointer.click(self.width - 100, self.height // 2)  # away from the menu
        wait_until(lambda: not showing(menu), 5, what="the menu closed by a click elsewhere")

    def check_shown_on_another_workspace(self):
        for number, backdrop in ((2, False), (1, True)):
            self.compositor.switch_workspace(number)
            wait_until(lambda: self.backdrop_shown() == backdrop, 5,
                       what=f"the test's window {'shown' if backdrop else 'hidden'}")
            self.assertTrue(self.panel_shown(backdrop), f"the strip is gone on {number}")

    def changed_corner(self, before, left, top, right, bottom):
        """The top-left corner of what changed on the screen since before, within
        the box given; None when nothing did."""
        screen = self.screen_pixels()
        changed = [(x, y) for y in range(top, bottom) for x in range(left, right)
                   if screen[y][x] != before[y][x]]
        return (min(p[0] for p in changed), min(p[1] for p in changed)) if changed else None

    def click_accessible_in(self, corner, accessible):
        """Clicks the middle of an accessible of a window whose top-left corner is
        at corner: a Wayland client knows its windows' places only within
        themselves, so where the window is comes from the screen."""
        x, y, width, height = extents(accessible)
        self.pointer.click(corner[0] + x + width // 2, corner[1] + y + height // 2)

    def check_version_box_shows_and_closes(self):
        """バージョン情報 in the popup menu shows the version box, an ordinary window
        that the compositor places; its OK button closes it, and the game goes on.
        The pointer waits in a corner while the screen is compared, as its picture
        is part of the screen."""
        out_of_the_way = (self.width - 1, 0)
        self.pointer.move_to(*out_of_the_way)
        before = self.screen_pixels()
        self.click(HAND_BUTTON[3], button=3)
        menu = wait_for_accessible_window(self.game, {"window"})
        _, y, _, _ = self.expected_box()
        corner = wait_until(lambda: self.changed_corner(before, 0, max(0, y - 200), 400, y), 5,
                            what="the menu on the screen")
        self.click_accessible_in(corner, menu_item(menu, VERSION_TITLE))
        box = wait_for_accessible_window(self.game, {"dialog", "frame"}, VERSION_TITLE)
        self.pointer.move_to(*out_of_the_way)
        # The compositor puts it in the middle of the screen, above the strip's row.
        corner = wait_until(lambda: self.changed_corner(before, 0, 0, self.width, y), 5,
                            what="the version box on the screen")
        buttons = [b for b in descendants(box) if b.getRoleName() == "push button"]
        self.assertEqual([b.name for b in buttons], ["OK"])
        self.click_accessible_in(corner, buttons[0])
        wait_until(lambda: not showing(box), 5, what="the version box closed by its OK")
        self.assertTrue(self.game.running())
