"""The strip under a real window manager (openbox): docked at the work area's left
and bottom edges as panels come and go, and shown on every workspace."""

from Xlib import X
from Xlib.protocol import event

from tovrel_e2e.display import (ALL_DESKTOPS, SCREEN_HEIGHT, SCREEN_WIDTH, make_panel,
                                start_openbox, work_area)
from tovrel_e2e.strip import LEVEL_ONE_SHAPE_PIXELS, STRIP_HEIGHT, STRIP_WIDTH
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import wait_until


class WindowManagerTest(GameTestCase):

    def setUp(self):
        super().setUp()
        self.openbox = start_openbox(self.screen, self.home.path)
        self.addCleanup(self._stop_openbox)
        self.width, self.height = SCREEN_WIDTH, SCREEN_HEIGHT
        self._destroyed = []

    def _stop_openbox(self):
        self.openbox.terminate()
        self.openbox.wait()

    # --- What the test puts on the desktop ---------------------------------------------

    def panel(self, edge, thickness, desktop=ALL_DESKTOPS):
        window = make_panel(self.screen, edge, thickness, desktop)
        self.addCleanup(self._destroy, window)
        return window

    def plain_window(self):
        """An ordinary window, which the window manager shows on the current
        workspace only."""
        window = self.screen.root.create_window(600, 100, 200, 100, 0, X.CopyFromParent)
        window.map()
        self.screen.display.sync()
        self.addCleanup(self._destroy, window)
        return window

    def _destroy(self, window):
        # By the Python object: the X client hands a destroyed window's id out again.
        if any(gone is window for gone in self._destroyed):
            return
        self._destroyed.append(window)
        window.destroy()
        self.screen.display.sync()

    def switch_to_desktop(self, number):
        """Asks the window manager to show another workspace, as a pager does."""
        screen = self.screen
        message = event.ClientMessage(window=screen.root,
                                      client_type=screen.atom("_NET_CURRENT_DESKTOP"),
                                      data=(32, [number, X.CurrentTime, 0, 0, 0]))
        screen.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                               X.SubstructureNotifyMask)
        screen.display.sync()
        wait_until(lambda: screen.property(screen.root, "_NET_CURRENT_DESKTOP") == [number],
                   10, what=f"workspace {number} shown")

    # --- What the test looks at --------------------------------------------------------

    def viewable(self, window):
        return window.get_attributes().map_state == X.IsViewable

    def wait_until_docked(self, strip, left, bottom, what):
        """Waits until the strip stands with its left edge at left and its bottom
        edge at bottom, at its size, with its shape."""
        wanted = (left, bottom - STRIP_HEIGHT, STRIP_WIDTH, STRIP_HEIGHT)
        try:
            wait_until(lambda: self.screen.geometry(strip) == wanted, 10, what=what)
        except AssertionError:
            self.assertEqual(self.screen.geometry(strip), wanted, what)
        self.assertEqual(len(self.screen.shape_pixels(strip)), LEVEL_ONE_SHAPE_PIXELS, what)

    # --- The tests ---------------------------------------------------------------------

    def test_the_strip_follows_panels_that_come_and_go_after_it_is_shown(self):
        game, strip = self.start_game()
        self.wait_until_docked(strip, 0, self.height, "the strip before any panel")
        cases = [  # panels shown together, and the work area's left and bottom they leave
            ([("left", 60)], 60, self.height),
            ([("bottom", 40)], 0, self.height - 40),
            ([("left", 60), ("bottom", 40)], 60, self.height - 40),
        ]
        for panels, left, bottom in cases:
            with self.subTest(panels=panels):
                docks = [self.panel(edge, thickness) for edge, thickness in panels]
                wait_until(lambda: work_area(self.screen)[::3] == (left, bottom), 10,
                           what="the window manager's work area beside the panels")
                self.wait_until_docked(strip, left, bottom, f"the strip beside {panels}")
                for dock in docks:
                    self._destroy(dock)
                wait_until(lambda: work_area(self.screen) == (0, 0, self.width, self.height), 10,
                           what="the whole screen as the work area again")
                self.wait_until_docked(strip, 0, self.height, f"the strip after {panels}")
        self.assertTrue(game.running())

    def test_the_strip_starts_beside_a_panel_on_the_left(self):
        self.panel("left", 60)
        wait_until(lambda: work_area(self.screen)[0] == 60, 10,
                   what="the work area right of the panel")
        _, strip = self.start_game()
        self.wait_until_docked(strip, 60, self.height, "the strip right of the panel")

    def test_the_strip_shows_on_every_workspace(self):
        _, strip = self.start_game()
        self.assertEqual(self.screen.property(strip, "_NET_WM_DESKTOP"), [ALL_DESKTOPS])
        other = self.plain_window()
        wait_until(lambda: self.viewable(other), 10, what="the plain window shown")
        for desktop in (1, 2, 3, 0):
            with self.subTest(desktop=desktop):
                self.switch_to_desktop(desktop)
                # The plain window goes when its workspace does: by then the window
                # manager has hidden whatever it hides.
                wait_until(lambda: self.viewable(other) == (desktop == 0), 10,
                           what="the plain window's workspace shown or hidden")
                self.assertTrue(self.viewable(strip), f"the strip is hidden on {desktop}")
                self.wait_until_docked(strip, 0, self.height, f"the strip on {desktop}")

    def test_a_panel_on_one_workspace_docks_the_strip_there_only(self):
        _, strip = self.start_game()
        self.panel("left", 60, desktop=0)
        self.wait_until_docked(strip, 60, self.height, "the strip beside the first workspace's panel")
        self.switch_to_desktop(1)
        self.wait_until_docked(strip, 0, self.height, "the strip on a workspace without the panel")
        self.switch_to_desktop(0)
        self.wait_until_docked(strip, 60, self.height, "the strip back beside the panel")


if __name__ == "__main__":
    main()
