"""Every way the program is asked to end, during a game: it ends at once with exit
code 0, prints nothing and leaves the settings file as it was."""

import os
import signal

from tovrel_e2e.accessibility import (click_accessible, menu_item, open_popup_menu,
                                      open_version_box, states)
from tovrel_e2e.display import SCREEN_WIDTH, start_xvfb
from tovrel_e2e.game import Game
from tovrel_e2e.input import click_on, key, move_pointer
from tovrel_e2e.screen import Screen
from tovrel_e2e.strip import START_LABEL, wait_for_strip
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import pause, wait_until

STORED = b"; kept\n[DATA]\nHIGHSCORE=3\n"


def choose_exit_in_menu(test, game, strip):
    click_accessible(menu_item(open_popup_menu(test.screen, game, strip), "終了"))


def choose_exit_by_keys(test, game, strip):
    # The keys reach the menu while the game's ticks service the events under it.
    menu = open_popup_menu(test.screen, game, strip)
    exit_item = menu_item(menu, "終了")
    move_pointer(SCREEN_WIDTH - 10, 10)  # off the menu, which keeps the keyboard
    key("Up")  # from no item to the last one
    wait_until(lambda: "selected" in states(exit_item), 3, what="終了 selected")
    key("Return")


def close_request_to_strip(test, game, strip):
    test.screen.send_close_request(strip)


def close_request_to_menu_form(test, game, strip):
    # The menu form's window is never shown: only the session or another program
    # asks it to close.
    hidden = [w for w in test.screen.windows_of(game)
              if w.id != strip.id and test.screen.property(w, "_NET_WM_NAME") == "Form1"]
    test.assertEqual(len(hidden), 1, "the menu form's window")
    test.screen.send_close_request(hidden[0])


def signal_sender(number):
    def send(test, game, strip):
        game.signal(number)
    return send


ENDINGS = [
    ("終了 in the popup menu", choose_exit_in_menu),
    ("終了 chosen with the keyboard", choose_exit_by_keys),
    ("a close request to the strip", close_request_to_strip),
    ("a close request to the menu form", close_request_to_menu_form),
    ("SIGTERM", signal_sender(signal.SIGTERM)),
    ("SIGINT", signal_sender(signal.SIGINT)),
    ("SIGHUP", signal_sender(signal.SIGHUP)),
]


class EndingsTest(GameTestCase):

    def start_playing(self, env=None):
        game, strip = self.start_game(env)
        click_on(self.screen, strip, START_LABEL)
        pause(0.5)
        self.assertTrue(game.running())
        return game, strip

    def test_each_ending_is_quiet_and_writes_nothing(self):
        for stored in (STORED, None):
            for name, end in ENDINGS:
                with self.subTest(ending=name, stored=stored is not None):
                    if stored is not None:
                        self.home.write_settings(stored)
                    elif os.path.exists(self.home.settings):
                        os.remove(self.home.settings)
                    before = self.home.settings_state()
                    game, strip = self.start_playing()
                    end(self, game, strip)
                    self.assert_quiet_end(game, before)
                    self.assertFalse(os.path.exists(self.home.settings) and stored is None)

    def test_an_ending_while_a_menu_or_box_is_open_is_quiet_too(self):
        openers = [("the popup menu", open_popup_menu),
                   ("the version box", open_version_box)]
        endings = [("SIGTERM", signal_sender(signal.SIGTERM)),
                   ("SIGHUP", signal_sender(signal.SIGHUP)),
                   ("a close request to the strip", close_request_to_strip)]
        self.home.write_settings(STORED)
        before = self.home.settings_state()
        for opened, open_it in openers:
            for name, end in endings:
                with self.subTest(opened=opened, ending=name):
                    game, strip = self.start_playing()
                    open_it(self.screen, game, strip)
                    end(self, game, strip)
                    self.assert_quiet_end(game, before)

    def test_the_display_closing_under_it_ends_it_quietly(self):
        # The end of an X session: the server goes away with the program still on it.
        self.home.write_settings(STORED)
        before = self.home.settings_state()
        server, display = start_xvfb()
        try:
            game = Game(self.home, {"DISPLAY": display})
            self.games.append(game)
            screen = Screen(display)
            try:
                wait_for_strip(screen, game)  # the game is up on that display
            finally:
                screen.close()
            self.assertTrue(game.running(), game.output)
        finally:
            server.terminate()
            server.wait()
        self.assert_quiet_end(game, before)


if __name__ == "__main__":
    main()
