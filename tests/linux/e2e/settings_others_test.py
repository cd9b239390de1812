"""The settings file behind the player's link into a shared folder, where another
user of the machine puts a link of their own to one of the player's files: a lost
game with a new best reports the best as not stored and writes nothing."""

import os
import subprocess
import unittest

import play_test
from tovrel_e2e.accessibility import (click_accessible, descendants, message_box_texts,
                                      showing, wait_for_accessible_window)
from tovrel_e2e.testcase import main
from tovrel_e2e.wait import wait_until

PROFILE = b"export EDITOR=vi\n"


class OtherUserTest(play_test.PlayTest):
    """Plays as PlayTest does; only the tests below run from this file."""

    def make_other_user(self):
        name = f"tovrel-e2e-{os.getpid()}"
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name],
                       check=True)
        self.addCleanup(subprocess.run, ["userdel", name], check=False)
        uid = int(subprocess.check_output(["id", "-u", name]))
        gid = int(subprocess.check_output(["id", "-g", name]))
        return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--"]

    def read_and_close_box(self, game):
        box = wait_for_accessible_window(game, {"alert", "dialog"}, timeout=60)
        texts = message_box_texts(box)
        click_accessible(descendants(box, "push button")[0])
        wait_until(lambda: not showing(box), 5, what="the message box to close")
        return texts

    def test_a_link_planted_in_a_shared_sticky_folder_is_not_written_through(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to make a second user with useradd")
        as_other = self.make_other_user()
        os.chmod(self.home.path, 0o755)  # the other user may look around
        shared = os.path.join(self.home.path, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        profile = os.path.join(self.home.path, ".profile")
        with open(profile, "wb") as f:
            f.write(PROFILE)
        os.makedirs(os.path.dirname(self.home.settings))
        os.symlink(os.path.join(shared, "Tovrel.ini"), self.home.settings)
        subprocess.run(as_other + ["ln", "-s", profile, os.path.join(shared, "Tovrel.ini")],
                       check=True)

        game, strip = self.start_game()
        self.score_ten_and_lose(game, strip)
        self.assertEqual(self.read_and_close_box(game),
                         ["ハイスコアを保存できませんでした。\n保存先: " + self.home.settings])
        self.assertEqual(game.wait_for_end(), (0, ""))
        with open(profile, "rb") as f:
            self.assertEqual(f.read(), PROFILE)
        self.assertEqual(os.listdir(shared), ["Tovrel.ini"])
        self.assertEqual(os.readlink(os.path.join(shared, "Tovrel.ini")), profile)


def load_tests(loader, standard_tests, pattern):
    names = [name for name in vars(OtherUserTest) if name.startswith("test_")]
    return unittest.TestSuite(OtherUserTest(name) for name in names)


if __name__ == "__main__":
    main()
