"""Headless Wayland compositors (sway, wayfire) as a player's desktop: each runs as
an unprivileged user of its own (sway refuses to run as root) with a runtime
folder of its own, on the headless backend with no input devices, and with
Xwayland for the test's own X window. grim reads the screen and wtype types;
clicks go through a virtual pointer of the test's own (wayland_client)."""

import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest

from .wait import end_process

WIDTH, HEIGHT = 1024, 768
# The compositor's first client lets the test's user onto Xwayland (which admits the
# compositor's user only) and tells the test the X display's name.
XDISPLAY_COMMAND = 'xhost +si:localuser:{tester} >/dev/null; echo "$DISPLAY" > {home}/xdisplay'
START_TIMEOUT = 10.0

SWAY_CONFIG = """\
output HEADLESS-1 resolution {width}x{height} position 0 0 scale {scale}
default_border none
default_floating_border none
bar {{
    position bottom
    mode dock
    status_command sh -c 'echo tovrel; exec sleep 86400'
}}
exec sh -c '{xdisplay}'
"""

# vswitch's bindings, spelt out so that the test does not rely on the defaults.
WAYFIRE_CONFIG = """\
[core]
plugins = autostart vswitch place
xwayland = true
vwidth = 3
vheight = 1

[output:HEADLESS-1]
mode = {width}x{height}
position = 0,0
scale = {scale}

[vswitch]
binding_left = <ctrl> <alt> KEY_LEFT
binding_right = <ctrl> <alt> KEY_RIGHT

[autostart]
autostart_wf_shell = false
xdisplay = sh -c '{xdisplay}'
"""


class Compositor:
    """One headless compositor ("sway" or "wayfire") with its user, folders and
    sockets; SkipTest when it cannot run here, with the reason."""

    def __init__(self, kind, scale=1):
        """scale: the output's scale, screen pixels per layout pixel."""
        self.kind = kind
        self.scale = scale
        self.workspace = 1  # the one shown
        if shutil.which(kind) is None:
            raise unittest.SkipTest(f"{kind} is not installed")
        self.folder = tempfile.mkdtemp(prefix=f"tovrel-{kind}-")
        os.chmod(self.folder, 0o755)
        self.home = os.path.join(self.folder, "home")
        self.runtime_dir = os.path.join(self.folder, "runtime")
        os.mkdir(self.home)
        os.mkdir(self.runtime_dir, 0o700)
        self.user = self._make_user()
        config = os.path.join(self.home, "config")
        template = SWAY_CONFIG if kind == "sway" else WAYFIRE_CONFIG
        with open(config, "w") as f:
            tester = pwd.getpwuid(os.getuid()).pw_name
            xdisplay = XDISPLAY_COMMAND.format(tester=tester, home=self.home)
            f.write(template.format(width=WIDTH, height=HEIGHT, scale=scale, xdisplay=xdisplay))
        self.log_path = os.path.join(self.folder, "log")
        env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime_dir, "PATH": "/usr/bin:/bin",
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman", "XDG_SESSION_TYPE": "wayland"}
        command = [kind, "-c", config]
        if self.user is not None:
            command = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                       "--clear-groups", *command]
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
        try:
            self.display_name = self._wait_for_socket()
            self.x_display = self._wait_for_file("xdisplay")
        except unittest.SkipTest:
            self.stop()
            raise

    # --- Starting and stopping ------------------------------------------------------

    def _make_user(self):
        """A user of its own when the test runs as root, else None (the compositor
        runs as the caller)."""
        if os.geteuid() != 0:
            return None
        name = f"tovrel{self.kind[:2]}{os.getpid()}"
        subprocess.run(["useradd", "--no-create-home", "--home-dir", self.home,
                        "--shell", "/usr/sbin/nologin", name], check=True)
        user = pwd.getpwnam(name)
        for path in (self.home, self.runtime_dir):
            os.chown(path, user.pw_uid, user.pw_gid)
        return user

    def _fail_to_start(self, what):
        with open(self.log_path, "rb") as log:
            last = (log.read().decode("utf-8", "replace").strip().splitlines() or [""])[-1]
        raise unittest.SkipTest(f"{self.kind} did not start ({what}): {last}")

    def _wait_for(self, found, what):
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                self._fail_to_start(f"it ended with code {self.process.returncode}")
            result = found()
            if result:
                return result
            time.sleep(0.05)
        self._fail_to_start(f"no {what} within {START_TIMEOUT} s")

    def _wait_for_socket(self):
        def socket_name():
            names = [n for n in os.listdir(self.runtime_dir)
                     if n.startswith("wayland-") and not n.endswith(".lock")]
            return names[0] if names else None
        return self._wait_for(socket_name, "Wayland socket")

    def _wait_for_file(self, name):
        path = os.path.join(self.home, name)

        def text():
            try:
                with open(path) as f:
                    return f.read().strip()
            except FileNotFoundError:
                return None
        return self._wait_for(text, f"{name} written by the compositor's first client")

    def stop(self):
        end_process(self.process)
        if self.user is not None:
            subprocess.run(["userdel", self.user.pw_name], check=False)
        shutil.rmtree(self.folder, ignore_errors=True)

    # --- Clients ------------------------------------------------------------------------

    def client_env(self):
        """What a program of the session finds in its environment."""
        return {"XDG_RUNTIME_DIR": self.runtime_dir, "WAYLAND_DISPLAY": self.display_name,
                "DISPLAY": self.x_display, "XDG_SESSION_TYPE": "wayland"}

    def run(self, *command):
        env = dict(os.environ, **self.client_env())
        if self.kind == "sway":
            sockets = [n for n in os.listdir(self.runtime_dir) if n.startswith("sway-ipc.")]
            env["SWAYSOCK"] = os.path.join(self.runtime_dir, sockets[0]) if sockets else ""
        return subprocess.run(list(command), env=env, check=True, capture_output=True).stdout

    def screen(self):
        """The screen's pixels as rows of (r, g, b)."""
        data = self.run("grim", "-t", "ppm", "-")
        header, at = [], 0
        while len(header) < 4:  # P6, width, height, maximum, each after white space
            end = at
            while data[end:end + 1] not in (b" ", b"\n", b"\t", b"\r"):
                end += 1
            if end > at:
                header.append(data[at:end])
            at = end + 1
        width, height = int(header[1]), int(header[2])
        return [[tuple(data[at + 3 * (y * width + x):at + 3 * (y * width + x) + 3])
                 for x in range(width)] for y in range(height)]

    def type_keys(self, *keys, modifiers=()):
        """Presses and releases each key (an X key name) with the modifiers held.
        wtype brings a keyboard of its own, whose keymap the compositor passes to
        the focused client first: a key sent at once would arrive before it. When
        that keyboard goes, the compositor takes the focus from the client, so it
        stays a moment after the keys, for the game's next tick to see them."""
        command = ["wtype", "-s", "200"]
        for modifier in modifiers:
            command += ["-M", modifier]
        for key in keys:
            command += ["-k", key]
        for modifier in reversed(modifiers):
            command += ["-m", modifier]
        self.run(*command, "-s", "300")

    def usable_area(self):
        """(x, y, width, height) of the output less the bars' exclusive zones, as
        the compositor reports it (sway only), else None."""
        if self.kind != "sway":
            return None
        workspaces = json.loads(self.run("swaymsg", "-t", "get_workspaces"))
        rect = next(w["rect"] for w in workspaces if w["focused"])
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def switch_workspace(self, number):
        """Shows workspace number (1, 2, ...), as the player's key binding does."""
        if self.kind == "sway":
            self.run("swaymsg", "workspace", str(number))
            return
        key = "Right" if number > self.workspace else "Left"
        for _ in range(abs(number - self.workspace)):
            self.type_keys(key, modifiers=("ctrl", "alt"))
        self.workspace = number


# The Wayland desktops the strip is tried on: name, (compositor, output scale).
WAYLAND_DESKTOPS = {
    "sway": ("sway", 1),
    "sway_scale_2": ("sway", 2),
    "wayfire": ("wayfire", 1),
}


class MutterSession:
    """GNOME's compositor as a Wayland session, headless, with its Xwayland: a
    compositor without layer-shell. Its first client tells the test the session's
    environment; SkipTest when it cannot run here."""

    def __init__(self):
        if shutil.which("mutter") is None:
            raise unittest.SkipTest("mutter is not installed")
        self.folder = tempfile.mkdtemp(prefix="tovrel-mutter-")
        self.runtime_dir = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        told = os.path.join(self.folder, "environment")
        self.client_pid = os.path.join(self.folder, "client.pid")
        env = {"HOME": self.folder, "XDG_RUNTIME_DIR": self.runtime_dir, "PATH": "/usr/bin:/bin",
               "DBUS_SESSION_BUS_ADDRESS": os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")}
        script = f'echo $$ > {self.client_pid}; env > {told}.new; mv {told}.new {told}; exec sleep 600'
        self.log_path = os.path.join(self.folder, "log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["mutter", "--headless", "--wayland", "--virtual-monitor", f"{WIDTH}x{HEIGHT}",
                 "--", "sh", "-c", script],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + START_TIMEOUT
        while not os.path.exists(told):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise unittest.SkipTest("mutter did not start its session")
            time.sleep(0.05)
        with open(told) as f:
            session = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.env = {name: session.get(name, "") for name in
                    ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime_dir, XDG_SESSION_TYPE="wayland")
        self.display_name = self.env["WAYLAND_DISPLAY"]

    def client_env(self):
        return dict(self.env)

    def stop(self):
        try:
            with open(self.client_pid) as f:
                os.kill(int(f.read()), 15)
        except (OSError, ValueError):
            pass
        end_process(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)
