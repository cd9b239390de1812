"""Where the program finds no X display, and where a Wayland one is offered too."""

import os
import socket

from tovrel_e2e.game import Game
from tovrel_e2e.strip import LEVEL_ONE_SHAPE_PIXELS
from tovrel_e2e.testcase import GameTestCase, main


class NoDisplayTest(GameTestCase):

    def test_without_an_x_display_one_line_says_so_and_it_fails(self):
        cases = [
            ("DISPLAY unset", {"DISPLAY": None}),
            ("DISPLAY empty", {"DISPLAY": ""}),
            ("no server behind DISPLAY", {"DISPLAY": ":9876"}),
            ("only Wayland", {"DISPLAY": None, "WAYLAND_DISPLAY": "wayland-0"}),
        ]
        for name, env in cases:
            with self.subTest(name):
                game = Game(self.home, env)
                self.games.append(game)
                code, output = game.wait_for_end()
                self.assertNotEqual(code, 0)
                lines = output.splitlines()
                self.assertEqual(len(lines), 1, output)
                self.assertIn("X11 display", lines[0])
                self.assertIsNone(self.home.settings_state())

    def test_with_wayland_offered_it_still_runs_on_x(self):
        # A Wayland socket that accepts and never answers: a program that took it
        # would wait there and never show its strip on X.
        runtime = os.path.join(self.home.path, "runtime")
        os.mkdir(runtime, 0o700)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(runtime, "wayland-0"))
        listener.listen(4)
        self.addCleanup(listener.close)
        game, strip = self.start_game(
            {"WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": runtime,
             "XDG_SESSION_TYPE": "wayland"})
        self.assertEqual(len(self.screen.shape_pixels(strip)), LEVEL_ONE_SHAPE_PIXELS)
        game.signal(15)
        code, output = game.wait_for_end()
        self.assertEqual((code, output), (0, ""))


if __name__ == "__main__":
    main()
