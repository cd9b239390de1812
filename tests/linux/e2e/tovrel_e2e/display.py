"""The X servers the tests run on, and what a desktop puts on them besides the
game: Xvfb itself, the openbox window manager with its workspaces, panels that
reserve an edge of the screen, and the work area that a window manager publishes."""

import os
import subprocess

from Xlib import X, Xatom, Xutil

from .wait import wait_until

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
ALL_DESKTOPS = 0xFFFFFFFF
OPENBOX_DESKTOPS = 4


def start_xvfb(width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
    """Starts Xvfb on a display number it picks itself; returns (process, ":N").

    -noreset keeps the server from resetting when its last client leaves: a
    client connecting during that reset is dropped, and the game would then
    start without a display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def start_openbox(screen, folder):
    """Starts openbox on the screen's display with OPENBOX_DESKTOPS workspaces, the
    first one shown, and waits until it has published them and the work area. Its
    configuration goes into folder. Returns the process."""
    config = os.path.join(folder, "openbox-rc.xml")
    with open(config, "w") as f:
        f.write('<?xml version="1.0"?>\n'
                '<openbox_config xmlns="http://openbox.org/3.4/rc"><desktops>'
                f'<number>{OPENBOX_DESKTOPS}</number><firstdesk>1</firstdesk>'
                '</desktops></openbox_config>\n')
    # Openbox takes up the workspace that the root names, the one a window manager
    # before it left shown; what that one left on the root goes, so that the wait
    # below sees this one's.
    root = screen.root
    root.change_property(screen.atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL, 32, [0])
    for name in ("_NET_NUMBER_OF_DESKTOPS", "_NET_WORKAREA"):
        root.delete_property(screen.atom(name))
    screen.display.sync()
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder,
               DISPLAY=screen.display.get_display_name())
    openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: screen.property(root, "_NET_NUMBER_OF_DESKTOPS") == [OPENBOX_DESKTOPS]
               and screen.property(root, "_NET_WORKAREA"),
               what="openbox with its workspaces and work area")
    return openbox


def make_panel(screen, edge, thickness, desktop=ALL_DESKTOPS):
    """A dock along the left or bottom edge of the screen that reserves its thickness
    there, as desktop panels do; a window manager leaves it out of the work area."""
    geometry = screen.root.get_geometry()
    width, height = geometry.width, geometry.height
    box = {"left": (0, 0, thickness, height),
           "bottom": (0, height - thickness, width, thickness)}[edge]
    strut = {"left": [thickness, 0, 0, 0, 0, height - 1, 0, 0, 0, 0, 0, 0],
             "bottom": [0, 0, 0, thickness, 0, 0, 0, 0, 0, 0, 0, width - 1]}[edge]
    window = screen.root.create_window(*box, 0, X.CopyFromParent,
                                       background_pixel=screen.display.screen().black_pixel)
    window.change_property(screen.atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                           [screen.atom("_NET_WM_WINDOW_TYPE_DOCK")])
    window.change_property(screen.atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32, strut)
    window.change_property(screen.atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, strut[:4])
    window.change_property(screen.atom("_NET_WM_DESKTOP"), Xatom.CARDINAL, 32, [desktop])
    # A panel draws its own edges: a compositing manager (mutter) that shadows a
    # window naming no frame extents would darken what stands beside the panel.
    window.change_property(screen.atom("_GTK_FRAME_EXTENTS"), Xatom.CARDINAL, 32, [0, 0, 0, 0])
    # Where it asks to stand, as a panel says: managers place a window without a
    # position of its own by their own rules.
    window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition | Xutil.PSize,
                               x=box[0], y=box[1], width=box[2], height=box[3])
    window.map()
    screen.display.sync()
    return window


def work_area(screen):
    """The shown workspace's work area as left, top, right, bottom."""
    values = screen.property(screen.root, "_NET_WORKAREA") or []
    current = (screen.property(screen.root, "_NET_CURRENT_DESKTOP") or [0])[0]
    x, y, width, height = values[4 * current:4 * current + 4]
    return x, y, x + width, y + height


class AnnouncedWorkArea:
    """Does what a window manager does for a panel along the bottom edge, with no
    window manager running: it names one on the root window and publishes the work
    area above the panel. Toolkits read the work area only while a window manager
    is named."""

    def __init__(self, screen):
        self._screen = screen
        self._check = None

    def announce(self, height):
        """Publishes a work area of the screen's width and this height, from the top."""
        screen, root = self._screen, self._screen.root
        if self._check is None:
            self._check = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                             override_redirect=True)
            for window in (root, self._check):
                window.change_property(screen.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW,
                                       32, [self._check.id])
            self._check.change_property(screen.atom("_NET_WM_NAME"),
                                        screen.atom("UTF8_STRING"), 8, b"panel")
            root.change_property(screen.atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                 [screen.atom("_NET_WORKAREA"),
                                  screen.atom("_NET_CURRENT_DESKTOP"),
                                  screen.atom("_NET_NUMBER_OF_DESKTOPS")])
            root.change_property(screen.atom("_NET_NUMBER_OF_DESKTOPS"), Xatom.CARDINAL,
                                 32, [1])
            root.change_property(screen.atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL,
                                 32, [0])
        width = root.get_geometry().width
        root.change_property(screen.atom("_NET_WORKAREA"), Xatom.CARDINAL, 32,
                             [0, 0, width, height])
        screen.display.sync()

    def withdraw(self):
        """Takes the work area and the named window manager off the root again."""
        screen = self._screen
        for name in ("_NET_WORKAREA", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
                     "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"):
            screen.root.delete_property(screen.atom(name))
        if self._check is not None:
            self._check.destroy()
            self._check = None
        screen.display.sync()
