"""The program under test: the real tovrel process (TOVREL_BINARY) and the
temporary home, with its settings file, that it runs in."""

import os
import subprocess
import tempfile

TOVREL = os.environ.get("TOVREL_BINARY", "")


class Home:
    """A temporary home with its own $XDG_CONFIG_HOME, removed at the end."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="tovrel-e2e-")
        self.path = self._folder.name
        self.config = os.path.join(self.path, "config")
        self.settings = os.path.join(self.config, "tovrel", "Tovrel.ini")

    def write_settings(self, data: bytes):
        os.makedirs(os.path.dirname(self.settings), exist_ok=True)
        with open(self.settings, "wb") as f:
            f.write(data)
        # An old time stamp: a rewrite of the same bytes shows as a new one.
        os.utime(self.settings, (1_000_000_000, 1_000_000_000))

    def settings_state(self):
        """The file's bytes and modification time, or None when it does not exist."""
        try:
            with open(self.settings, "rb") as f:
                data = f.read()
            return data, os.stat(self.settings).st_mtime_ns
        except FileNotFoundError:
            return None

    def cleanup(self):
        self._folder.cleanup()


class Game:
    """The real tovrel process, started in a temporary home."""

    def __init__(self, home, env=None):
        """Starts it; env adds to the test's environment, a value None removes."""
        merged = dict(os.environ, HOME=home.path, XDG_CONFIG_HOME=home.config, **(env or {}))
        merged = {name: value for name, value in merged.items() if value is not None}
        self.output = None
        self.process = subprocess.Popen([TOVREL], env=merged, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.process.pid

    def signal(self, number):
        self.process.send_signal(number)

    def wait_for_end(self, timeout=10.0):
        """Waits for the process to end; returns (exit code, everything it printed)."""
        try:
            out, _ = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, _ = self.process.communicate()
            raise AssertionError(f"tovrel did not end within {timeout} s; it printed {out!r}")
        self.output = out.decode("utf-8", "replace")
        return self.process.returncode, self.output

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.communicate()
