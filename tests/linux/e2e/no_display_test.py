"""Where the program finds no display to run on, and where a Wayland one without
layer-shell is offered beside the X display."""

import os
import socket

from tovrel_e2e.game import Game
from tovrel_e2e.strip import LEVEL_ONE_SHAPE_PIXELS
from tovrel_e2e.testcase import GameTestCase, main


class NoDisplayTest(GameTestCase):

    def test_without_a_display_one_line_says_why_and_it_fails(self):
        no_wayland = "no display to run on: set WAYLAND_DISPLAY or DISPLAY"
        cases = [  # name, environment, what the line says
            ("DISPLAY unset", {"DISPLAY": None}, no_wayland),
            ("DISPLAY empty", {"DISPLAY": ""}, no_wayland),
            ("no server behind DISPLAY", {"DISPLAY": ":9876"}, no_wayland),
            ("a Wayland name with no compositor behind it",
             {"DISPLAY": None, "WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": self.home.path},
             "no Wayland compositor with layer-shell at WAYLAND_DISPLAY, and no X11 display"),
            ("GDK_BACKEND asking for what is not there", {"GDK_BACKEND": "wayland"},
             "the display that GDK_BACKEND asks for cannot be opened"),
        ]
        for name, env, reason in cases:
            with self.subTest(name):
                game = Game(self.home, dict({"WAYLAND_DISPLAY": None}, **env))
                self.games.append(game)
                code, output = game.wait_for_end()
                self.assertNotEqual(code, 0)
                lines = output.splitlines()
                self.assertEqual(len(lines), 1, output)
                self.assertIn(reason, lines[0])
                self.assertIsNone(self.home.settings_state())

    def test_with_wayland_offered_it_still_runs_on_x(self):
        # A Wayland socket that accepts and never answers: a program that waited for
        # its registry, or took it, would never show its strip on X.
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
