"""The real strip on each desktop that players run, one case a desktop, on a display
of its own: run this file with the case's name (DesktopTest.test_i3, or
WaylandDesktopTest.test_sway for a Wayland compositor), as ctest does. A desktop
that cannot start here is skipped with the reason."""

import os
import tempfile
import unittest
import unittest.mock

from tovrel_e2e.compositor import WAYLAND_DESKTOPS, Compositor, MutterSession
from tovrel_e2e.desktops import X11_DESKTOPS, Unavailable, bottom_bar
from tovrel_e2e.game import Game, Home
from tovrel_e2e.on_desktop import StripOnDesktop
from tovrel_e2e.on_wayland_desktop import OWN_BAR_HEIGHT, StripOnWaylandDesktop
from tovrel_e2e.screen import Screen
from tovrel_e2e.strip import LEVEL_ONE_SHAPE_PIXELS
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import wait_until
from tovrel_e2e.wayland_client import Bar, Connection, VirtualPointer

CHECKS = [  # in this order: the game starts with the keys' check
    "check_docked_above_the_bar",
    "check_nothing_drawn_outside_the_outline",
    "check_outline_shows_the_pictures",
    "check_click_beside_the_pictures_reaches_the_window_below",
    "check_keys_after_a_click_queue_a_hand",
    "check_right_click_opens_the_menu",
    "check_shown_on_another_workspace",
]


class DesktopTest(StripOnDesktop, GameTestCase):

    def run_on(self, desktop_kind):
        folder = Home()
        self.addCleanup(folder.cleanup)
        self.desktop = desktop_kind(self.screen, folder.path)
        self.addCleanup(self.desktop.stop)
        try:
            self.desktop.start()
        except Unavailable as reason:
            self.skipTest(str(reason))
        self.desktop.bar = lambda: bottom_bar(self.screen)
        self.game, self.strip = self.start_game()
        self.check_docked_above_the_bar()
        self.put_backdrop()
        for check in CHECKS[1:]:
            with self.subTest(check):
                getattr(self, check)()
        self.assertTrue(self.game.running())


class WaylandDesktopTest(StripOnWaylandDesktop, unittest.TestCase):
    """The same checks on a headless Wayland compositor; the test speaks X only to
    the compositor's Xwayland, for its own window below the strip."""

    def setUp(self):
        self.home, self.game = Home(), None
        self.addCleanup(self.home.cleanup)

    def run_on(self, kind, scale):
        self.compositor = Compositor(kind, scale)  # SkipTest when it cannot start
        self.addCleanup(self.compositor.stop)
        connection = Connection(self.compositor.runtime_dir, self.compositor.display_name)
        self.addCleanup(connection.close)
        self.pointer = VirtualPointer(connection, (self.width, self.height))
        if self.compositor.usable_area() is None:  # it brings no bar of its own
            Bar(connection, OWN_BAR_HEIGHT)
        self.desktop_shown = wait_until(self.bar_drawn, 10, what="the bar drawn")
        self.screen = Screen(self.compositor.x_display)
        self.addCleanup(self.screen.close)
        self.game = Game(self.home, self.compositor.client_env())
        self.addCleanup(self.game.kill)
        self.check_docked_above_the_bar()
        for check in CHECKS[1:3]:
            with self.subTest(check):
                getattr(self, check)()
        self.put_backdrop()
        for check in CHECKS[3:] + ["check_version_box_shows_and_closes"]:
            with self.subTest(check):
                getattr(self, check)()
        self.assertTrue(self.game.running())

    def test_sway_gone(self):
        """The compositor going away with the game on it ends the game quietly, as
        the end of an X session does: code 0, nothing printed, the settings kept."""
        self.compositor = Compositor("sway")
        self.addCleanup(self.compositor.stop)
        self.desktop_shown = wait_until(self.bar_drawn, 10, what="the bar drawn")
        self.game = Game(self.home, self.compositor.client_env())
        self.addCleanup(self.game.kill)
        self.check_docked_above_the_bar()
        self.compositor.process.kill()
        code, output = self.game.wait_for_end()
        self.assertEqual((code, output), (0, ""))
        self.assertIsNone(self.home.settings_state())

    def test_sway_with_gdk_backend_x11(self):
        """The player's GDK_BACKEND wins over the compositor's layer-shell: the strip
        is an X11 window on sway's Xwayland, with its X shape."""
        self.compositor = Compositor("sway")
        self.addCleanup(self.compositor.stop)
        screen = Screen(self.compositor.x_display)
        self.addCleanup(screen.close)
        self.game = Game(self.home, dict(self.compositor.client_env(), GDK_BACKEND="x11"))
        self.addCleanup(self.game.kill)
        strip = screen.wait_for_window(self.game, "Form1")
        wait_until(lambda: len(screen.shape_pixels(strip)) == LEVEL_ONE_SHAPE_PIXELS, 10,
                   what="the strip's X shape")

    def test_gnome_wayland(self):
        """mutter offers no layer-shell: the strip is an X11 window on the session's
        Xwayland, shaped there as on an X11 desktop."""
        session = MutterSession()
        self.addCleanup(session.stop)
        connection = Connection(session.runtime_dir, session.display_name)
        self.addCleanup(connection.close)
        self.assertNotIn("zwlr_layer_shell_v1", connection.globals)
        with unittest.mock.patch.dict(os.environ, XAUTHORITY=session.env["XAUTHORITY"]):
            screen = Screen(session.env["DISPLAY"])
        self.addCleanup(screen.close)
        self.game = Game(self.home, session.client_env())
        self.addCleanup(self.game.kill)
        strip = screen.wait_for_window(self.game, "Form1")
        wait_until(lambda: len(screen.shape_pixels(strip)) == LEVEL_ONE_SHAPE_PIXELS, 10,
                   what="the strip's X shape")
        self.assertEqual(screen.shape_pixels(strip, "input"), screen.shape_pixels(strip))


def add_case(name, kind):
    setattr(DesktopTest, f"test_{name}", lambda self: self.run_on(kind))


def add_wayland_case(name, kind, scale):
    setattr(WaylandDesktopTest, f"test_{name}", lambda self: self.run_on(kind, scale))


for desktop_name, desktop_kind in X11_DESKTOPS.items():
    add_case(desktop_name, desktop_kind)
for desktop_name, (compositor_kind, output_scale) in WAYLAND_DESKTOPS.items():
    add_wayland_case(desktop_name, compositor_kind, output_scale)


if __name__ == "__main__":
    # The desktops' own services (settings daemons, shortcut registries) that the
    # session bus starts write into the home of whoever runs them: a home of the
    # run's own.
    with tempfile.TemporaryDirectory(prefix="tovrel-desktops-") as home:
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                          XDG_CACHE_HOME=os.path.join(home, "cache"),
                          XDG_DATA_HOME=os.path.join(home, "data"))
        main()
