"""The real strip on each desktop that players run, one case a desktop, on a display
of its own: run this file with the case's name (DesktopTest.test_i3, say), as ctest
does. A desktop that cannot start here is skipped with the reason."""

import os
import tempfile

from tovrel_e2e.desktops import X11_DESKTOPS, Unavailable, bottom_bar
from tovrel_e2e.game import Home
from tovrel_e2e.on_desktop import StripOnDesktop
from tovrel_e2e.testcase import GameTestCase, main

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


def add_case(name, kind):
    setattr(DesktopTest, f"test_{name}", lambda self: self.run_on(kind))


for desktop_name, desktop_kind in X11_DESKTOPS.items():
    add_case(desktop_name, desktop_kind)


if __name__ == "__main__":
    # The desktops' own services (settings daemons, shortcut registries) that the
    # session bus starts write into the home of whoever runs them: a home of the
    # run's own.
    with tempfile.TemporaryDirectory(prefix="tovrel-desktops-") as home:
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                          XDG_CACHE_HOME=os.path.join(home, "cache"),
                          XDG_DATA_HOME=os.path.join(home, "data"))
        main()
