"""The desktops the strip is tried on: each window manager as a player runs it, in
its stock configuration, with the bar along the bottom edge that it comes with (or,
for one without a bar, a dock of the test's own there), started on the test's
display, and the way to show another of its workspaces.

A desktop that cannot start on this machine raises Unavailable with the reason."""

import os
import shutil
import signal
import subprocess
import time

from Xlib import X, Xatom
from Xlib.protocol import event

from .display import make_panel, start_openbox
from .wait import end_process, wait_until

START_TIMEOUT = 20.0
OWN_PANEL_HEIGHT = 40


class Unavailable(Exception):
    """The desktop cannot run here; the message says why."""


class X11Desktop:
    """A window manager and its bottom bar on an X display."""

    name = ""
    programs = ()  # what has to be installed, the manager first
    backdrop_kind = "DESKTOP"  # the type of a window that stays below the others

    def __init__(self, screen, folder):
        self.screen = screen
        self.folder = folder
        self.processes = []
        self.groups = []  # those of the processes that lead a group of their own
        self.env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        DISPLAY=screen.display.get_display_name())
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        self.log = os.path.join(folder, "desktop.log")
        open(self.log, "w").close()

    # --- Starting and ending -------------------------------------------------------------

    def start(self):
        missing = [program for program in self.programs if shutil.which(program) is None]
        if missing:
            raise Unavailable(f"{', '.join(missing)} not installed")
        self.start_manager()
        self.start_bar()

    def run(self, *command):
        with open(self.log, "a") as log:
            # A group of its own: what it starts goes with it (kwin leaves helpers
            # behind that would keep the test's output open).
            process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        self.processes.append(process)
        self.groups.append(process)
        return process

    def wait_for(self, condition, what):
        """Waits for what the desktop publishes; a manager that ends or never gets
        there is unavailable."""
        deadline = time.monotonic() + START_TIMEOUT
        while not condition():
            ended = [p for p in self.processes if p.poll() is not None]
            if ended or time.monotonic() > deadline:
                with open(self.log, errors="replace") as log:
                    tail = " | ".join(log.read().strip().splitlines()[-3:])
                state = f"ended with {ended[0].returncode}" if ended else "timed out"
                raise Unavailable(f"{self.name}: {what}: {state}; it printed: {tail}")
            time.sleep(0.05)

    def wait_for_manager(self):
        """Until a window manager names itself on the root window."""
        screen = self.screen
        self.wait_for(lambda: screen.property(screen.root, "_NET_SUPPORTING_WM_CHECK"),
                      "the window manager named on the root")

    def start_manager(self):
        raise NotImplementedError

    def start_bar(self):
        """The manager's own bar is started with it; one without a bar gets a dock of
        the test's own along the bottom."""
        self.own_panel = make_panel(self.screen, "bottom", OWN_PANEL_HEIGHT)
        self.wait_for(lambda: bottom_bar(self.screen) is not None, "the dock shown")

    def stop(self):
        for process in reversed(self.processes):
            group = process.pid if process in self.groups else None
            end_process(process)
            if group is not None:
                try:
                    os.killpg(group, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    # --- Workspaces ----------------------------------------------------------------------

    def current_workspace(self):
        return (self.screen.property(self.screen.root, "_NET_CURRENT_DESKTOP") or [0])[0]

    def show_workspace(self, number):
        """Shows another workspace (numbered from 0) as a pager asks for it, after
        asking for more workspaces if there are not so many."""
        screen = self.screen
        count = (screen.property(screen.root, "_NET_NUMBER_OF_DESKTOPS") or [1])[0]
        if count <= number:
            self.send_to_root("_NET_NUMBER_OF_DESKTOPS", number + 1)
            wait_until(lambda: (screen.property(screen.root, "_NET_NUMBER_OF_DESKTOPS")
                                or [1])[0] > number, 10, what=f"{number + 1} workspaces")
        self.send_to_root("_NET_CURRENT_DESKTOP", number, X.CurrentTime)
        wait_until(lambda: self.current_workspace() == number, 10,
                   what=f"workspace {number} shown")

    def send_to_root(self, name, *values):
        screen = self.screen
        message = event.ClientMessage(window=screen.root,
                                      client_type=screen.atom(name),
                                      data=(32, (list(values) + [0] * 5)[:5]))
        screen.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                               X.SubstructureNotifyMask)
        screen.display.sync()


def bottom_bar(screen):
    """(x, y, width, height), border included, of the bar along the screen's bottom
    edge: a shown window at most 100 pixels high that spans half the screen or more
    and touches its bottom, as the root's child or grandchild (inside a frame)."""
    size = screen.root.get_geometry()
    found = []

    def look(window, depth):
        for child in window.query_tree().children:
            try:
                if child.get_attributes().map_state != X.IsViewable:
                    continue
                g = child.get_geometry()
                x, y, _, _ = screen.geometry(child)
                width, height = g.width + 2 * g.border_width, g.height + 2 * g.border_width
                x, y = x - g.border_width, y - g.border_width
                if (y + height == size.height and height <= 100 and width >= size.width // 2
                        and x <= 0 + size.width // 2):
                    found.append((x, y, width, height))
                elif depth < 1:
                    look(child, depth + 1)
            except Exception:  # gone meanwhile
                continue
    look(screen.root, 0)
    return min(found, key=lambda box: box[1]) if found else None


class Openbox(X11Desktop):
    name = "openbox"
    programs = ("openbox",)

    def start_manager(self):
        self.processes.append(start_openbox(self.screen, self.folder))


class Fluxbox(X11Desktop):
    """Fluxbox with its own toolbar, at the bottom in its stock configuration."""
    name = "fluxbox"
    programs = ("fluxbox",)

    def start_manager(self):
        self.run("fluxbox", "-log", self.log)
        self.wait_for_manager()

    def start_bar(self):
        self.wait_for(lambda: bottom_bar(self.screen) is not None, "the toolbar shown")


XFCE_PANEL_AT_THE_BOTTOM = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="clock"/>
  </property>
</channel>
"""


class Xfce(X11Desktop):
    """xfwm4 with one xfce4-panel along the bottom (the stock layout has its panel at
    the top and a dock that hides itself at the bottom)."""
    name = "xfwm4"
    programs = ("xfwm4", "xfce4-panel")

    def start_manager(self):
        channel = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        with open(os.path.join(channel, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_PANEL_AT_THE_BOTTOM)
        # The settings daemon of the test's own, on the test's session bus: one the bus
        # started would read and write the settings of the user who runs the tests.
        self.run("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd")
        self.run("xfwm4")
        self.wait_for_manager()

    def start_bar(self):
        self.run("xfce4-panel")
        self.wait_for(lambda: bottom_bar(self.screen) is not None, "the panel shown")


class KWin(X11Desktop):
    name = "kwin_x11"
    programs = ("kwin_x11",)

    def start_manager(self):
        self.run("kwin_x11")
        self.wait_for_manager()


class Mutter(X11Desktop):
    name = "mutter"
    programs = ("mutter",)

    def start_manager(self):
        self.run("mutter", "--x11", "--replace", "--sm-disable")
        self.wait_for_manager()


class I3(X11Desktop):
    """i3 with Debian's configuration, whose bar (i3bar, at the bottom) shows
    i3status; only the programs it starts at login are left out."""
    name = "i3"
    programs = ("i3", "i3bar", "i3-msg")
    # i3 floats a desktop window, over the others; an ordinary window is tiled,
    # below every floating one.
    backdrop_kind = "NORMAL"

    def start_manager(self):
        config = os.path.join(self.folder, "i3.conf")
        with open("/etc/i3/config") as stock, open(config, "w") as f:
            f.writelines(line for line in stock if not line.startswith("exec"))
        self.run("i3", "-c", config)
        self.wait_for_manager()

    def start_bar(self):
        self.wait_for(lambda: bottom_bar(self.screen) is not None, "i3bar shown")

    def current_workspace(self):
        # i3 numbers its workspaces on the root by their order among those that
        # exist; their names are their numbers.
        screen = self.screen
        names = (screen.property(screen.root, "_NET_DESKTOP_NAMES") or "").split("\0")
        index = (screen.property(screen.root, "_NET_CURRENT_DESKTOP") or [0])[0]
        return int(names[index]) - 1 if index < len(names) and names[index].isdigit() else -1

    def show_workspace(self, number):
        # i3 makes a workspace when it is first shown: it has none to switch to by
        # number before that.
        subprocess.run(["i3-msg", "-q", "workspace", "number", str(number + 1)], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        wait_until(lambda: self.current_workspace() == number, 10,
                   what=f"workspace {number + 1} shown")


class Awesome(X11Desktop):
    """awesome with Debian's configuration, its wibar moved to the bottom edge."""
    name = "awesome"
    programs = ("awesome",)

    def start_manager(self):
        config = os.path.join(self.folder, "rc.lua")
        with open("/etc/xdg/awesome/rc.lua") as stock:
            text = stock.read()
        top = 'awful.wibar({ position = "top", screen = s })'
        if top not in text:
            raise Unavailable("awesome: its stock rc.lua has no wibar at the top to move")
        with open(config, "w") as f:
            f.write(text.replace(top, top.replace('"top"', '"bottom"')))
        self.run("awesome", "-c", config)
        self.wait_for_manager()

    def start_bar(self):
        self.wait_for(lambda: bottom_bar(self.screen) is not None, "the wibar shown")


X11_DESKTOPS = {desktop.name: desktop for desktop in
                (Openbox, Fluxbox, Xfce, KWin, Mutter, I3, Awesome)}
