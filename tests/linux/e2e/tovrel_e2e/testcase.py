"""The base of the end-to-end tests and the way a test file runs: GameTestCase
gives each test a temporary home and a connection to the display and ends its
games; main() runs the test file on a fresh Xvfb inside a private D-Bus session
with an accessibility bus of its own, and ends that bus before the display goes."""

import os
import signal
import subprocess
import sys
import unittest

from .display import start_xvfb
from .game import Game, Home
from .screen import Screen
from .strip import wait_for_strip

INNER_MARK = "TOVREL_E2E_INSIDE_SESSION"
LAUNCHER_PID = "TOVREL_E2E_BUS_LAUNCHER"


class GameTestCase(unittest.TestCase):
    """A test with a temporary home, an X connection and the game ended at the end."""

    def setUp(self):
        self.home = Home()
        self.screen = Screen()
        self.games = []
        self.addCleanup(self._clean)

    def _clean(self):
        for game in self.games:
            game.kill()
        self.screen.close()
        self.home.cleanup()

    def start_game(self, env=None):
        """Starts tovrel and waits for its strip; returns (game, strip)."""
        game = Game(self.home, env)
        self.games.append(game)
        strip = wait_for_strip(self.screen, game)
        return game, strip

    def assert_quiet_end(self, game, before, timeout=10.0):
        """The program ended with code 0, printed nothing and left the settings alone."""
        code, output = game.wait_for_end(timeout)
        self.assertEqual(code, 0, f"exit code; it printed {output!r}")
        self.assertEqual(output, "", "tovrel printed something")
        self.assertEqual(self.home.settings_state(), before, "the settings file changed")


SKIPPED = 77  # the exit code of a run whose every test was skipped (ctest's SKIP_RETURN_CODE)


def main():
    """Runs the calling test file on a fresh display inside a private session. A run
    in which every test was skipped ends with SKIPPED, not as passed."""
    if os.environ.get(INNER_MARK):
        result = unittest.main(module="__main__", verbosity=2, warnings="ignore",
                               exit=False).result
        stop_bus_services()
        stop_bus_launcher()
        if not result.wasSuccessful():
            sys.exit(1)
        sys.exit(SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0)
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, **{INNER_MARK: "1"})
    env.pop("WAYLAND_DISPLAY", None)
    script = os.path.abspath(sys.argv[0])
    # The bus launcher publishes the accessibility bus on the session bus and on
    # the display's root window; the registry starts on demand.
    command = ["dbus-run-session", "--", "sh", "-c",
               '/usr/libexec/at-spi-bus-launcher --launch-immediately & '
               f'{LAUNCHER_PID}=$! exec "$@"',
               "sh", sys.executable, script] + sys.argv[1:]
    try:
        code = subprocess.call(command, env=env)
    finally:
        server.terminate()
        server.wait()
    sys.exit(code)


def children_of(pid):
    """The processes whose parent is pid."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            children.append(int(entry))
    return children


def descendants_of(pid):
    found = []
    for child in children_of(pid):
        found += [child] + descendants_of(child)
    return found


def stop_bus_services():
    """Ends what the private session bus started on demand (a desktop's settings
    daemon, its shortcut registry and their helpers): the bus's end leaves them
    running, holding the test's output open."""
    runner = os.getppid()  # dbus-run-session, which started the bus beside this test
    buses = [pid for pid in children_of(runner) if pid != os.getpid()]
    for pid in [service for bus in buses for service in descendants_of(bus)]:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def stop_bus_launcher():
    """Ends the accessibility bus and its registry before their display goes away:
    left behind, they would outlive the test and complain when it does."""
    launcher = int(os.environ.get(LAUNCHER_PID, "0"))
    if launcher <= 0:
        return
    buses = children_of(launcher)
    registries = [child for bus in buses for child in children_of(bus)]
    for pid in registries + buses + [launcher]:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        os.waitpid(launcher, 0)
    except ChildProcessError:
        pass
