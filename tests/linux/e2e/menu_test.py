"""The popup menu and the version box, read through the accessibility bus."""

import signal

from tovrel_e2e.accessibility import (VERSION_TITLE, click_accessible, descendants, extents,
                                      open_popup_menu, open_version_box, score_text, showing,
                                      states)
from tovrel_e2e.display import SCREEN_HEIGHT, SCREEN_WIDTH
from tovrel_e2e.input import click_on, key, move_pointer
from tovrel_e2e.screen import icon_rows, take_screenshot
from tovrel_e2e.strip import (HAND_BUTTON, START_LABEL, STRIP_HEIGHT, STRIP_WIDTH,
                              load_icon_image)
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import pause, wait_until


class MenuTest(GameTestCase):

    def assert_closed_and_game_on(self, game, strip, box):
        wait_until(lambda: not showing(box), 5, what="the version box to close")
        self.assertEqual(self.screen.mapped_windows_of(game, VERSION_TITLE), [])
        self.assertTrue(game.running())
        self.assertIn(strip.id, [w.id for w in self.screen.mapped_windows_of(game, "Form1")])

    def read_menu(self, game, strip):
        """Opens the popup menu; returns it, its items and the items of ﾊｲｽｺｱ."""
        menu = open_popup_menu(self.screen, game, strip)
        shell = descendants(menu, "menu")[0]
        items = [(c.getRoleName(), c.name) for c in shell]
        best = [(c.getRoleName(), c.name) for c in shell[0]]
        return menu, shell, items, best

    def test_popup_menu_reads_the_same_in_any_locale(self):
        # A sign, a decimal point, an exponent and a half that rounds to even: -13.5
        # is -14, also where the decimal mark is a comma.
        self.home.write_settings(b"[DATA]\nHIGHSCORE=-1.35e1\n")
        # The locales every Debian has, and the Japanese and German ones that
        # install_packages makes.
        for locale in ("C", "C.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8"):
            with self.subTest(locale):
                game, strip = self.start_game({"LC_ALL": locale, "LANG": locale})
                _, _, items, best = self.read_menu(game, strip)
                self.assertEqual(items[0], ("menu", "ﾊｲｽｺｱ"))
                self.assertEqual(best, [("menu item", "-14")])
                game.signal(signal.SIGTERM)
                self.assertEqual(game.wait_for_end(), (0, ""))

    def test_popup_menu_shows_the_stored_best_and_the_commands(self):
        self.home.write_settings(b"[DATA]\nHIGHSCORE=250\n")
        game, strip = self.start_game()
        menu, shell, items, best_items = self.read_menu(game, strip)
        self.assertEqual(items, [("menu", "ﾊｲｽｺｱ"), ("separator", ""),
                                 ("menu item", VERSION_TITLE), ("separator", ""),
                                 ("menu item", "終了")])
        self.assertEqual(best_items, [("menu item", "250")])
        best = shell[0]
        # A corner at the pointer (GTK leaves a pixel between them), which pressed the
        # paper button near the screen's bottom.
        sx0, sy0, _, _ = self.screen.geometry(strip)
        px, py = sx0 + HAND_BUTTON[3][0], sy0 + HAND_BUTTON[3][1]
        mx, my, mwidth, mheight = extents(menu)
        self.assertLessEqual(min(abs(px - mx), abs(px - mx - mwidth)), 1, "not at the pointer")
        self.assertLessEqual(min(abs(py - my), abs(py - my - mheight)), 1, "not at the pointer")
        # The submenu open, for the picture.
        x, y, width, height = extents(best)
        move_pointer(x + width // 2, y + height // 2)
        wait_until(lambda: showing(best[0]), 3, what="the submenu")
        pause(0.3)
        mx, my, mwidth, mheight = extents(menu)
        sx, sy, swidth, sheight = extents(best[0])
        top = min(my, SCREEN_HEIGHT - STRIP_HEIGHT) - 8
        take_screenshot("linux-popup-menu.png", 0, top,
                        max(STRIP_WIDTH, mx + mwidth, sx + swidth + 8),
                        SCREEN_HEIGHT - top)
        # The best itself is no command: the menu closes, nothing else happens.
        before = self.home.settings_state()
        click_accessible(best[0])
        wait_until(lambda: not showing(menu), 3, what="the menu to close")
        pause(0.5)
        self.assertTrue(game.running())
        self.assertEqual(self.screen.mapped_windows_of(game, "Tovrel"), [], "a message box")
        self.assertEqual(self.home.settings_state(), before)

    def test_version_box_is_a_centred_modal_box_above_the_others(self):
        game, strip = self.start_game()
        box, window = open_version_box(self.screen, game, strip)
        x, y, width, height = self.screen.geometry(window)
        self.assertEqual((width, height), (263, 75), "client area")
        self.assertEqual((x, y), ((SCREEN_WIDTH - width) // 2,
                                  (SCREEN_HEIGHT - height) // 2), "not centred")
        # Written before the box was mapped: no window manager runs.
        self.assertLessEqual(
            {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR"},
            set(self.screen.atoms(window, "_NET_WM_STATE")))
        self.assertIn("modal", states(box))
        icon = icon_rows(self.screen.property(window, "_NET_WM_ICON") or [], 32)
        self.assertEqual(icon, load_icon_image(32), "the window icon")
        # The two-tone rule across the whole box: the white lines at 870 twips (row
        # 58) are drawn last, over the upper half of the dark 2-pixel line at 885.
        rule = [set(row) for row in self.screen.pixels(x, y + 57, width, 4)]
        self.assertEqual(rule[1:3], [{(255, 255, 255)}, {(0, 0, 0)}], "white above dark")
        self.assertEqual(rule[0], rule[3], "the rows around the rule differ")
        hints = self.screen.property(window, "_MOTIF_WM_HINTS")
        functions_flag, move, close = 1, 4, 32
        self.assertIsNotNone(hints, "no Motif hints: minimise and maximise are offered")
        self.assertTrue(hints[0] & functions_flag)
        self.assertEqual(hints[1], move | close, "the caption bar's buttons")
        labels = descendants(box, "label")
        names = [label.name for label in labels]
        self.assertEqual(names[:2], ["Tovrel", "Version 1.0.0"])
        self.assertEqual(len(names), 3, names)
        self.assertTrue(names[2], "the credit line is empty")
        # Their boxes on the screen, in pixels of the client area: 15 twips a pixel.
        self.assertEqual([extents(label) for label in labels],
                         [(x + 48, y + 16, 153, 19), (x + 101, y + 35, 101, 19),
                          (x + 52, y + 62, 185, 15)])
        buttons = descendants(box, "push button")
        self.assertEqual([b.name for b in buttons], ["OK"])
        self.assertIn("is default", states(buttons[0]))
        take_screenshot("linux-version-box.png", x - 8, y - 8, width + 16, height + 16)

    def test_version_box_closes_by_enter_ok_and_close_request(self):
        # That Esc closes nothing is checked inside the process (version_box_test),
        # where a key typed after it shows when the box has handled it: from out
        # here nothing the box does tells.
        game, strip = self.start_game()
        # While the game runs, every tick's drawing services the events under the box.
        click_on(self.screen, strip, START_LABEL)
        wait_until(lambda: score_text(game) == "000000", 3, what="the game running")
        closings = [
            ("Enter", lambda box, window: key("Return")),
            ("a click on OK", lambda box, window: click_accessible(
                descendants(box, "push button")[0])),
            ("a close request", lambda box, window: self.screen.send_close_request(window)),
        ]
        for name, close in closings:
            with self.subTest(name):
                box, window = open_version_box(self.screen, game, strip)
                x, y, width, height = self.screen.geometry(window)
                move_pointer(x + 10, y + height - 10)  # keys go to the box
                close(box, window)
                self.assert_closed_and_game_on(game, strip, box)

    def test_the_strip_takes_no_click_while_the_box_is_open(self):
        game, strip = self.start_game()
        x0, y0, _, _ = self.screen.geometry(strip)
        waiting = self.screen.pixels(x0, y0, 48, 16)
        box, window = open_version_box(self.screen, game, strip)
        click_on(self.screen, strip, START_LABEL)
        pause(0.5)
        self.screen.send_close_request(window)
        self.assert_closed_and_game_on(game, strip, box)
        pause(1.0)
        self.assertEqual(self.screen.pixels(x0, y0, 48, 16), waiting,
                         "the click behind the box started the game")


if __name__ == "__main__":
    main()
