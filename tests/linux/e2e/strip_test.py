"""The strip as the desktop sees it: its shape, place, title, hints and pixels."""

import os

from Xlib import Xatom

from tovrel_e2e.display import SCREEN_HEIGHT, AnnouncedWorkArea, make_panel, start_xvfb
from tovrel_e2e.game import Game
from tovrel_e2e.input import click
from tovrel_e2e.screen import Screen
from tovrel_e2e.strip import (LEVEL_ONE_SHAPE_PIXELS, STRIP_HEIGHT, STRIP_WIDTH,
                              outline_mismatches, wait_for_strip)
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import wait_until


class StripTest(GameTestCase):

    def test_shape_is_the_drawn_pictures_for_both_drawing_and_input(self):
        _, strip = self.start_game()
        drawn = self.screen.shape_pixels(strip, "bounding")
        takes_input = self.screen.shape_pixels(strip, "input")
        # Score panel, three buttons and five enemy hands of level 1.
        self.assertEqual(len(drawn), LEVEL_ONE_SHAPE_PIXELS)
        self.assertEqual(takes_input, drawn)
        self.assertFalse(any(32 <= y < 40 for (_, y) in drawn), "the empty band is shaped")
        self.assertFalse(any(x >= 48 and y < 40 for (x, y) in drawn),
                         "right of the widgets is shaped")

    def test_docked_at_the_left_above_the_bottom_of_the_work_area(self):
        _, strip = self.start_game()
        self.assertEqual(self.screen.geometry(strip),
                         (0, SCREEN_HEIGHT - STRIP_HEIGHT, STRIP_WIDTH,
                          STRIP_HEIGHT))

    def test_docked_above_a_panel_and_docked_again_when_the_panel_grows(self):
        work_area = AnnouncedWorkArea(self.screen)
        work_area.announce(SCREEN_HEIGHT - 40)
        self.addCleanup(work_area.withdraw)
        _, strip = self.start_game()
        self.assertEqual(self.screen.geometry(strip),
                         (0, SCREEN_HEIGHT - 40 - STRIP_HEIGHT, STRIP_WIDTH,
                          STRIP_HEIGHT))
        work_area.announce(SCREEN_HEIGHT - 100)
        wait_until(lambda: self.screen.geometry(strip)[1] ==
                   SCREEN_HEIGHT - 100 - STRIP_HEIGHT, 3,
                   what="the strip above the grown panel")
        self.assertEqual(len(self.screen.shape_pixels(strip)), LEVEL_ONE_SHAPE_PIXELS)

    def test_docked_beside_the_docks_where_no_work_area_is_published(self):
        # No window manager publishes a work area: the docks' reserved edges make it.
        _, strip = self.start_game()
        bottom = make_panel(self.screen, "bottom", 40)  # destroyed by the last case
        left = make_panel(self.screen, "left", 60)
        self.addCleanup(left.destroy)
        strut = self.screen.atom("_NET_WM_STRUT")
        partial = self.screen.atom("_NET_WM_STRUT_PARTIAL")
        cases = [  # what changes, and the strip's left and top after it
            ("two docks shown", lambda: None, 60, SCREEN_HEIGHT - 40 - STRIP_HEIGHT),
            ("the bottom dock reserves more",
             lambda: bottom.change_property(partial, Xatom.CARDINAL, 32,
                                            [0, 0, 0, 100] + [0] * 7 + [1023]),
             60, SCREEN_HEIGHT - 100 - STRIP_HEIGHT),
            ("the bottom dock keeps only the plain form, whole edges",
             lambda: (bottom.change_property(strut, Xatom.CARDINAL, 32, [0, 0, 0, 30]),
                      bottom.delete_property(partial)),
             60, SCREEN_HEIGHT - 30 - STRIP_HEIGHT),
            ("the left dock hidden", left.unmap, 0, SCREEN_HEIGHT - 30 - STRIP_HEIGHT),
            ("the bottom dock gone", bottom.destroy, 0, SCREEN_HEIGHT - STRIP_HEIGHT),
        ]
        for what, change, x, y in cases:
            with self.subTest(what):
                change()
                self.screen.display.sync()
                wanted = (x, y, STRIP_WIDTH, STRIP_HEIGHT)
                try:
                    wait_until(lambda: self.screen.geometry(strip) == wanted, 3, what=what)
                except AssertionError:
                    self.assertEqual(self.screen.geometry(strip), wanted, what)

    def test_presses_outside_the_shape_reach_the_window_behind(self):
        _, strip = self.start_game()
        x0, y0, width, height = self.screen.geometry(strip)
        behind = self.screen.window_below(strip, (x0, y0, width, height))
        cases = [  # point in the strip, whether it belongs to the strip
            ((100, 8), False),   # right of the score panel
            ((20, 35), False),   # the empty band
            ((200, 48), False),  # an empty board cell
            ((8, 24), True),     # the rock button
            ((28 * 16 + 8, 48), True),  # an enemy hand
        ]
        through = cases[0][0]  # a point whose press gets through
        for (x, y), on_strip in cases:
            with self.subTest(point=(x, y)):
                click(x0 + x, y0 + y)
                if on_strip:
                    # The server hands presses on in order: once the one that gets
                    # through has come, a press that leaked would have come first.
                    click(x0 + through[0], y0 + through[1])
                arrived = []
                wait_until(lambda: arrived.extend(self.screen.presses_on(behind)) or arrived,
                           3, what="a press on the window behind")
                self.assertEqual(arrived, [through] if on_strip else [(x, y)])

    def test_docked_the_same_on_smaller_and_larger_screens(self):
        for width, height in ((400, 300), (1600, 1200)):
            with self.subTest(screen=(width, height)):
                server, display = start_xvfb(width, height)
                self.addCleanup(server.wait)
                self.addCleanup(server.terminate)
                screen = Screen(display)
                self.addCleanup(screen.close)
                game = Game(self.home, {"DISPLAY": display})
                self.games.append(game)
                strip = wait_for_strip(screen, game)
                self.assertEqual(screen.geometry(strip),
                                 (0, height - STRIP_HEIGHT, STRIP_WIDTH,
                                  STRIP_HEIGHT))
                self.assertEqual(len(screen.shape_pixels(strip)), LEVEL_ONE_SHAPE_PIXELS)

    def test_titled_form1_undecorated_and_out_of_taskbar_and_pager(self):
        _, strip = self.start_game()
        self.assertEqual(self.screen.property(strip, "_NET_WM_NAME"), "Form1")
        self.assertEqual(self.screen.property(strip, "WM_NAME"), "Form1")
        # No window manager runs: a state in the property was written by the program
        # itself, which it may only do before the window is mapped.
        wanted = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
        self.assertLessEqual(wanted, set(self.screen.atoms(strip, "_NET_WM_STATE")))
        hints = self.screen.property(strip, "_MOTIF_WM_HINTS")
        self.assertIsNotNone(hints, "no Motif hints: the window asks for decorations")
        decorations_flag = 2
        self.assertTrue(hints[0] & decorations_flag)
        self.assertEqual(hints[2], 0, "decorations asked for")

    def test_letters_alike_with_its_font_cache_absent_fresh_and_stale(self):
        cache = os.path.join(self.home.path, "cache")
        os.makedirs(cache, mode=0o700)
        cache_file = os.path.join(cache, "tovrel", "fonts")
        shown = {}

        def start(what):
            game, strip = self.start_game({"XDG_CACHE_HOME": cache})
            x0, y0, _, _ = self.screen.geometry(strip)
            # The score panel with its label; the hands beside it are dealt at random.
            shown[what] = self.screen.pixels(x0, y0, 48, 32)
            game.kill()

        def cached():
            with open(cache_file, "rb") as f:
                return f.read()

        start("without a cache")
        self.assertTrue(os.path.exists(cache_file), "no font cache written")
        written = cached()
        start("from the cache")
        self.assertEqual(cached(), written, "a fresh cache was written again")
        # A configuration of the user's own, where there was none: fontconfig is asked.
        user_config = os.path.join(self.home.config, "fontconfig")
        os.makedirs(user_config)
        with open(os.path.join(user_config, "fonts.conf"), "w") as f:
            f.write("<?xml version=\"1.0\"?>\n<fontconfig/>\n")
        start("with a stale cache")
        self.assertNotEqual(cached(), written, "the stale cache was not written anew")
        for what in ("from the cache", "with a stale cache"):
            self.assertEqual(shown[what], shown["without a cache"], what)

    def test_shows_the_pictures_in_their_own_colours(self):
        _, strip = self.start_game()
        x0, y0, _, _ = self.screen.geometry(strip)
        shown = self.screen.pixels(x0, y0, STRIP_WIDTH, STRIP_HEIGHT)
        self.assertEqual(outline_mismatches(shown, self.screen.shape_pixels(strip)), [])


if __name__ == "__main__":
    main()
