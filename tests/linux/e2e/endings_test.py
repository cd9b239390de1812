"""Every way the program is asked to end, during a game: it ends at once with exit
code 0, prints nothing and leaves the settings file as it was."""

import os
import signal

import tovrel_e2e as e2e

STORED = b"; kept\n[DATA]\nHIGHSCORE=3\n"


def choose_exit_in_menu(test, game, strip):
    e2e.click_accessible(e2e.menu_item(e2e.open_popup_menu(test.screen, game, strip), "終了"))


def choose_exit_by_keys(test, game, strip):
    # The keys reach the menu while the game's ticks service the events under it.
    menu = e2e.open_popup_menu(test.screen, game, strip)
    exit_item = e2e.menu_item(menu, "終了")
    e2e.move_pointer(e2e.SCREEN_WIDTH - 10, 10)  # off the menu, which keeps the keyboard
    e2e.key("Up")  # from no item to the last one
    e2e.wait_until(lambda: "selected" in e2e.states(exit_item), 3, what="終了 selected")
    e2e.key("Return")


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


class EndingsTest(e2e.GameTestCase):

    def start_playing(self, env=None):
        game, strip = self.start_game(env)
        e2e.click_on(self.screen, strip, e2e.START_LABEL)
        e2e.pause(0.5)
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
        openers = [("the popup menu", e2e.open_popup_menu),
                   ("the version box", e2e.open_version_box)]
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
        server, display = e2e.start_xvfb()
        try:
            game = e2e.Game(self.home, {"DISPLAY": display})
            self.games.append(game)
            screen = e2e.Screen(display)
            try:
                screen.wait_for_strip(game)  # the game is up on that display
            finally:
                screen.close()
            self.assertTrue(game.running(), game.output)
        finally:
            server.terminate()
            server.wait()
        self.assert_quiet_end(game, before)


if __name__ == "__main__":
    e2e.main()
