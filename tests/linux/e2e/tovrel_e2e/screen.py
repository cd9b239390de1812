"""The X server's view of the display, through the test's own connection: the
game's windows, their properties, places and shapes, the screen's pixels and
screenshots of them; windows of the test's own, the presses they receive and the
keyboard's focus."""

import os
import subprocess

import Xlib.display
from Xlib import X, Xatom
from Xlib.ext import shape
from Xlib.protocol import event

from .wait import wait_until

SCREENSHOTS = os.environ.get("TOVREL_SCREENSHOTS", "")


class Screen:
    """The test's own connection to the display."""

    def __init__(self, name=None):
        """A connection to the display of that name, else to the test's own."""
        self.display = Xlib.display.Display(name)
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def atom_name(self, atom):
        return self.display.get_atom_name(atom)

    def window(self, xid):
        return self.display.create_resource_object("window", xid)

    # Windows and their properties.

    def property(self, window, name):
        """The values of a property (a list, or text for a text property), or None."""
        reply = window.get_full_property(self.atom(name), X.AnyPropertyType)
        if reply is None:
            return None
        value = reply.value
        if isinstance(value, (bytes, str)):
            return value.decode("utf-8") if isinstance(value, bytes) else value
        return list(value)

    def atoms(self, window, name):
        return [self.atom_name(a) for a in self.property(window, name) or []]

    def windows_of(self, game):
        """The top-level windows of the game's process, in stacking order. A window
        manager puts each of them into a frame of its own, a child of the root."""
        windows = []

        def look(window, depth):
            try:
                pid = self.property(window, "_NET_WM_PID")
                if pid and pid[0] == game.pid:
                    windows.append(window)
                elif not pid and depth < 2:
                    for child in window.query_tree().children:
                        look(child, depth + 1)
            except Exception:  # the window went away meanwhile
                pass
        for window in self.root.query_tree().children:
            look(window, 0)
        return windows

    def mapped_windows_of(self, game, title=None):
        found = []
        for window in self.windows_of(game):
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                if title is not None and self.property(window, "_NET_WM_NAME") != title:
                    continue
                found.append(window)
            except Exception:
                continue
        return found

    def wait_for_window(self, game, title, timeout=10.0):
        def shown():
            if not game.running():
                raise AssertionError(f"tovrel ended: {game.wait_for_end()}")
            windows = self.mapped_windows_of(game, title)
            return windows[0] if windows else None
        return wait_until(shown, timeout, what=f"a window titled {title!r}")

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        g = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return -at.x, -at.y, g.width, g.height

    def shape_pixels(self, window, kind="bounding"):
        """The pixels, relative to the window, inside its bounding or input shape."""
        sk = shape.SK.Bounding if kind == "bounding" else shape.SK.Input
        pixels = set()
        for r in window.shape_get_rectangles(sk).rectangles:
            pixels.update((x, y) for x in range(r.x, r.x + r.width)
                          for y in range(r.y, r.y + r.height))
        return pixels

    def send_close_request(self, window):
        """What a window manager sends when the user closes a window."""
        message = event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.display.flush()

    # The test's own windows and the keyboard.

    def top_level(self, window):
        """The root's child that holds the window: its frame, under a window manager."""
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window
            window = parent

    def window_below(self, above, box, colour=None):
        """A window of the test's own at box, stacked just below `above` (a child of
        the root), that notes the presses it receives; filled with colour (0xRRGGBB)
        if one is given."""
        x, y, width, height = box
        fill = {} if colour is None else {"background_pixel": colour}
        window = self.root.create_window(x, y, width, height, 0, X.CopyFromParent,
                                         override_redirect=True,
                                         event_mask=X.ButtonPressMask, **fill)
        window.map()
        window.configure(sibling=above, stack_mode=X.Below)
        self.display.sync()
        return window

    def desktop_window(self, colour, kind="DESKTOP"):
        """A window of the test's own over the whole screen, in colour (0xRRGGBB), of
        the type that window managers keep below every other window (the desktop's
        background; another kind where a manager does not), that notes the presses
        it receives; once it is shown."""
        size = self.root.get_geometry()
        window = self.root.create_window(0, 0, size.width, size.height, 0, X.CopyFromParent,
                                         background_pixel=colour,
                                         event_mask=X.ButtonPressMask)
        window.change_property(self.atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                               [self.atom("_NET_WM_WINDOW_TYPE_" + kind)])
        if kind == "DESKTOP":  # on every workspace, as the desktop's background is
            window.change_property(self.atom("_NET_WM_DESKTOP"), Xatom.CARDINAL, 32,
                                   [0xFFFFFFFF])
        window.set_wm_name("backdrop")
        window.map()
        self.display.sync()
        wait_until(lambda: window.get_attributes().map_state == X.IsViewable, 10,
                   what="the test's desktop window shown")
        return window

    def presses_on(self, window):
        """The presses that reached the window since the last call, as (x, y)."""
        presses = []
        self.display.sync()
        while self.display.pending_events():
            received = self.display.next_event()
            if received.type == X.ButtonPress and received.window.id == window.id:
                presses.append((received.event_x, received.event_y))
        return presses

    def focus(self, window):
        """Gives the keyboard to the window; None: to whatever lies under the pointer."""
        self.display.set_input_focus(window if window is not None else X.PointerRoot,
                                     X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()

    def hold_keys_without_repeat(self, test):
        """Keeps the server from repeating a key held down, for the test: a repeat
        would be a fresh press to whatever window has the keyboard by then."""
        self.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.display.sync()

        def repeat_again():
            self.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeDefault)
            self.display.sync()
        test.addCleanup(repeat_again)

    # Pixels.

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, rows of (r, g, b)."""
        data = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
        return [[(data[4 * (row * width + col) + 2], data[4 * (row * width + col) + 1],
                  data[4 * (row * width + col)]) for col in range(width)]
                for row in range(height)]


def icon_rows(values, size):
    """The size x size picture of a _NET_WM_ICON property (ARGB words), as rows of
    (r, g, b), or None when the property holds no picture of that size."""
    at = 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        if (width, height) == (size, size):
            words = values[at + 2:at + 2 + width * height]
            return [[((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF)
                     for w in words[y * width:(y + 1) * width]] for y in range(height)]
        at += 2 + width * height
    return None


def screenshot_path(name):
    """Where a screenshot goes, or None when the run keeps none."""
    if not SCREENSHOTS:
        return None
    os.makedirs(SCREENSHOTS, exist_ok=True)
    return os.path.join(SCREENSHOTS, name)


def take_screenshot(name, x, y, width, height):
    """Saves a part of the screen as a PNG file into the screenshot folder."""
    path = screenshot_path(name)
    if path is None:
        return
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                    "+repage", path], check=True)
