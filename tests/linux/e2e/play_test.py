"""Games played with real clicks and keys, lost, and their message boxes answered."""

import os
import signal

from tovrel_e2e.accessibility import (click_accessible, descendants, message_box_texts,
                                      score_text, showing, states, wait_for_accessible_window)
from tovrel_e2e.display import SCREEN_HEIGHT, SCREEN_WIDTH
from tovrel_e2e.input import click_on, key, move_pointer, point_at, xdotool
from tovrel_e2e.screen import take_screenshot
from tovrel_e2e.strip import (ARROW_KEY, HAND_BUTTON, START_LABEL, beating, enemy_front,
                              losing_to, player_hands, read_board)
from tovrel_e2e.testcase import GameTestCase, main
from tovrel_e2e.wait import pause, wait_until


def captured(board):
    """Whether the enemy took the queue: an enemy hand stands in cell 1."""
    return 4 <= board[1] <= 6


class PlayTest(GameTestCase):

    def board(self, strip):
        return read_board(self.screen, strip)

    def board_when(self, strip, condition, what, timeout=3):
        """The board as soon as condition holds for it."""
        def met():
            board = self.board(strip)
            return board if condition(board) else None
        return wait_until(met, timeout, what=what)

    def start_by_clicking_the_label(self, game, strip):
        self.assertEqual(score_text(game), "Click!")
        click_on(self.screen, strip, START_LABEL)
        # The first tick writes the score over "Click!".
        wait_until(lambda: score_text(game) == "000000", 3,
                   what="the score in place of Click!")

    def win_one_clash_by_keys(self, strip):
        """Queues the hand that beats the front enemy hand with its arrow key and
        fires it with the space bar; returns the cell of the beaten hand."""
        cell, hand = enemy_front(self.board(strip))
        point_at(self.screen, strip, HAND_BUTTON[2])
        key(ARROW_KEY[beating(hand)])
        wait_until(lambda: self.board(strip)[1] == beating(hand), 3,
                   what="the chosen hand in cell 1")
        key("space")
        wait_until(lambda: enemy_front(self.board(strip))[0] != cell, 5,
                   what="the front enemy hand beaten")
        return cell

    def click_to_queue(self, strip, hand, queue, or_else):
        """Clicks hand's button and returns the board once the queue has grown past
        queue, or once or_else(board) holds. A click that a tick takes while it draws
        an empty row is dropped by that tick, as the game intends: the player clicks
        again, up to three times."""
        for attempt in range(4):
            click_on(self.screen, strip, HAND_BUTTON[hand])
            try:
                return self.board_when(
                    strip, lambda b: len(player_hands(b)) > len(queue) or or_else(b),
                    "the clicked hand queued", timeout=3 if queue else 1.5)
            except AssertionError:
                if queue or attempt == 3:
                    raise
        return None

    def lose_by_clicks(self, strip, picture_at_queue=None):
        """Clicks the hand that loses to the front enemy hand until the queue touches
        it; the next enemy step captures the queue, cell 1 included. Takes the
        strip's picture when the queue is picture_at_queue hands long."""
        while True:
            board = self.board(strip)
            front, hand = enemy_front(board)
            queue = player_hands(board)
            if len(queue) == picture_at_queue:
                x0, y0, width, height = self.screen.geometry(strip)
                take_screenshot("linux-strip.png", x0, y0, width, height)
            gap = front - (max(queue) if queue else 0) - 1
            if gap <= 1:
                return  # one more enemy step at most brings the contact
            clicked = losing_to(hand)
            board = self.click_to_queue(strip, clicked, queue, captured)
            if captured(board):
                return  # an enemy step came first and met the queue
            self.assertEqual(board[1], clicked, f"another hand was queued: {board}")

    def message_box_shown(self, game):
        return bool(self.screen.mapped_windows_of(game, "Tovrel"))

    def clear_the_row(self, game, strip):
        """Queues, by clicks, the hand that beats each enemy hand from the front on,
        and fires the queue with the space bar, until a message box shows."""
        while not self.message_box_shown(game):
            board = self.board(strip)
            enemies = [code - 3 for code in board if 4 <= code <= 6]
            queue = player_hands(board)
            if 7 in board or (queue and max(queue) > len(queue)):
                continue  # a volley flies
            if enemies and len(queue) < len(enemies):
                # The first hand queued stays the front one: the next hand meets the
                # next enemy hand.
                hand = beating(enemies[len(queue)])
                self.click_to_queue(strip, hand, queue, lambda b: self.message_box_shown(game))
            elif queue:
                key("space")
                self.board_when(strip, lambda b: not player_hands(b) or
                                self.message_box_shown(game), "the volley", timeout=5)

    def answer_message_box(self, game, by):
        """Reads the next message box and answers it by "enter", by a "click" on OK,
        by OK's own "action", as a screen reader does, or by "escape"; returns its
        texts.
        Every box, a warning's too, is named by the program's title for the screen
        reader, as its window is."""
        box = wait_for_accessible_window(game, {"alert", "dialog"}, timeout=60)
        self.assertEqual(box.name, "Tovrel")
        self.assertIn("modal", states(box))
        window = self.screen.wait_for_window(game, "Tovrel")
        self.assertIn("_NET_WM_STATE_MODAL", self.screen.atoms(window, "_NET_WM_STATE"))
        x, y, width, height = self.screen.geometry(window)
        self.assertLessEqual(abs(x - (SCREEN_WIDTH - width) // 2), 1, "not centred")
        self.assertLessEqual(abs(y - (SCREEN_HEIGHT - height) // 2), 1, "not centred")
        texts = message_box_texts(box)
        buttons = [b.name for b in descendants(box, "push button")]
        self.assertEqual(buttons, ["OK"], texts)
        ok = descendants(box, "push button")[0]
        if by in ("enter", "escape"):
            move_pointer(x + width // 2, y + height // 2)
            key("Return" if by == "enter" else "Escape")
        elif by == "click":
            click_accessible(ok)
        else:
            action = ok.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            action.doAction(names.index("click"))
        wait_until(lambda: not showing(box), 5, what="the message box to close")
        return texts

    def score_ten_and_lose(self, game, strip):
        """Starts the game, wins one clash by keys, loses by clicks and answers the
        loss's message box by Enter."""
        self.start_by_clicking_the_label(game, strip)
        self.win_one_clash_by_keys(strip)
        wait_until(lambda: score_text(game) == "000010", 3, what="the score 10")
        self.lose_by_clicks(strip, picture_at_queue=3)
        self.assertEqual(self.answer_message_box(game, by="enter"), ["負け！"])

    def test_a_won_clash_then_a_loss_registers_and_stores_the_best(self):
        game, strip = self.start_game()
        self.score_ten_and_lose(game, strip)
        self.assertEqual(self.answer_message_box(game, by="click"),
                         ["ハイスコア登録！（10）"])
        code, output = game.wait_for_end()
        self.assertEqual((code, output), (0, ""))
        self.assertEqual(self.settings_lines(), ["[DATA]", "HIGHSCORE=10"])

    def queue_by(self, by, strip, hand, queue_before):
        """Queues hand by its button or its arrow key and returns the board once the
        queue has grown. A click that a tick takes while it draws an empty row is
        dropped by that tick, as the game intends: the player clicks again."""
        for _ in range(3):
            if by == "mouse":
                click_on(self.screen, strip, HAND_BUTTON[hand])
            else:
                key(ARROW_KEY[hand])
            try:
                return self.board_when(
                    strip, lambda b: len(player_hands(b)) > len(queue_before),
                    f"{hand} queued by {by}", timeout=1.5)
            except AssertionError:
                if by == "keys" or queue_before:
                    raise
        self.fail(f"{hand} was never queued by {by}")

    def test_hands_queued_one_after_another_show_as_queued(self):
        # Paper, scissors, rock, half a second apart: the newest stands in cell 1 and
        # pushes the older ones right, each shown with its own picture.
        for by in ("mouse", "keys"):
            with self.subTest(by):
                game, strip = self.start_game()
                self.start_by_clicking_the_label(game, strip)
                point_at(self.screen, strip, HAND_BUTTON[2])
                queued = []
                for hand in (3, 2, 1):
                    pause(0.5)
                    self.queue_by(by, strip, hand, queued)
                    queued.insert(0, hand)
                    board = self.board_when(strip, lambda b: b[1:1 + len(queued)] == queued,
                                            f"{queued} in the cells from 1")
                    self.assertEqual(player_hands(board), list(range(1, len(queued) + 1)))
                game.kill()

    def test_a_best_that_cannot_be_stored_is_reported_not_announced(self):
        # A folder in the settings file's place: no write can succeed there.
        os.makedirs(self.home.settings)
        game, strip = self.start_game()
        self.score_ten_and_lose(game, strip)
        self.assertEqual(self.answer_message_box(game, by="click"),
                         ["ハイスコアを保存できませんでした。\n保存先: " + self.home.settings])
        self.assertEqual(game.wait_for_end(), (0, ""))
        self.assertTrue(os.path.isdir(self.home.settings))

    def test_a_loss_below_the_stored_best_leaves_the_file_alone(self):
        self.home.write_settings(b"[Other]\r\nname=\xe5\x80\xa4\r\n[DATA]\r\nHIGHSCORE=5000\r\n")
        before = self.home.settings_state()
        game, strip = self.start_game()
        point_at(self.screen, strip, HAND_BUTTON[1])
        key("space")  # the space bar starts the game too
        # A click before the tick that starts the game would be dropped.
        wait_until(lambda: score_text(game) == "000000", 3,
                   what="the score in place of Click!")
        self.lose_by_clicks(strip)
        self.assertEqual(self.answer_message_box(game, by="action"), ["負け！"])
        self.assert_quiet_end(game, before)

    def test_keys_count_only_while_the_strip_has_the_keyboard(self):
        game, strip = self.start_game()
        self.start_by_clicking_the_label(game, strip)
        other = self.screen.window_below(strip, (300, 200, 200, 100))
        point_at(self.screen, strip, HAND_BUTTON[2])
        self.screen.hold_keys_without_repeat(self)
        self.screen.focus(other)  # as a window manager does when another window is chosen
        # Left outranks the other arrows: held down while another window has the
        # keyboard, were it counted, every tick would choose its hand and no other.
        xdotool("keydown", "Left")
        self.addCleanup(xdotool, "keyup", "Left")
        self.screen.focus(None)  # the keyboard follows the pointer to the strip again
        chosen = 3 if self.board(strip)[1] == 2 else 2
        key(ARROW_KEY[chosen])
        self.board_when(strip, lambda b: b[1] == chosen,
                        "the hand of the arrow typed on the strip, Left held for another window")
        xdotool("keyup", "Left")

    def test_a_cleared_row_wins_the_level_and_deals_the_next(self):
        game, strip = self.start_game()
        self.start_by_clicking_the_label(game, strip)
        point_at(self.screen, strip, HAND_BUTTON[2])
        self.clear_the_row(game, strip)
        self.assertEqual(self.answer_message_box(game, by="escape"), ["勝ち！"])
        self.assertEqual(self.answer_message_box(game, by="click"), ["Level2"])
        # Level 2 deals seven enemy hands at the right end.
        board = self.board_when(strip, lambda b: enemy_front(b)[0] is not None, "level 2")
        self.assertEqual(board[:24], [0] * 24)
        self.assertTrue(all(4 <= code <= 6 for code in board[24:]), board)
        self.assertNotEqual(score_text(game), "000000")
        self.assertTrue(game.running())

    def test_an_ending_while_the_loss_is_shown_stores_no_best(self):
        for ending in ("SIGTERM", "close request"):
            with self.subTest(ending):
                game, strip = self.start_game()
                self.start_by_clicking_the_label(game, strip)
                self.win_one_clash_by_keys(strip)
                self.lose_by_clicks(strip)
                box = wait_for_accessible_window(game, {"alert", "dialog"}, timeout=60)
                self.assertEqual(message_box_texts(box), ["負け！"])
                if ending == "SIGTERM":
                    game.signal(signal.SIGTERM)
                else:
                    self.screen.send_close_request(strip)
                self.assert_quiet_end(game, None)

    def settings_lines(self):
        state = self.home.settings_state()
        return None if state is None else state[0].decode("utf-8").splitlines()


if __name__ == "__main__":
    main()
