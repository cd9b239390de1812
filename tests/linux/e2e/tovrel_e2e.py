"""Shared support of the end-to-end tests of the native tovrel program.

Every test file runs on an Xvfb of its own and in a private D-Bus session with
its own accessibility bus, so that test files run side by side. The program is
driven from outside, as a player drives it: xdotool moves the pointer, clicks and
types (no window manager runs, so keys go to the window that took the keyboard
last, or else to the window under the pointer), the X server tells the windows'
shapes, places and properties, and the accessibility bus (AT-SPI) tells the texts
of the menus and boxes.

Run a test file directly: main() starts the display and the session, then runs
the file's unittest cases inside them, for instance

    TOVREL_BINARY=build-linux/bin/tovrel /usr/bin/python3 tests/linux/e2e/play_test.py \
        PlayTest.test_a_cleared_row_wins_the_level_and_deals_the_next

TOVREL_SCREENSHOTS names a folder for the screenshots that some tests take.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOVREL = os.environ.get("TOVREL_BINARY", "")
SCREENSHOTS = os.environ.get("TOVREL_SCREENSHOTS", "")
SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
INNER_MARK = "TOVREL_E2E_INSIDE_SESSION"
LAUNCHER_PID = "TOVREL_E2E_BUS_LAUNCHER"


# --- The display and the session ---------------------------------------------------

def start_xvfb(width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
    """Starts Xvfb on a display number it picks itself; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def main():
    """Runs the calling test file on a fresh display inside a private session."""
    if os.environ.get(INNER_MARK):
        result = unittest.main(module="__main__", verbosity=2, warnings="ignore", exit=False)
        stop_bus_launcher()
        sys.exit(0 if result.result.wasSuccessful() else 1)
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


# --- Waiting ------------------------------------------------------------------------

def wait_until(condition, timeout=10.0, interval=0.05, what="the condition"):
    """Polls condition until it returns something true; returns that, or fails."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def pause(seconds):
    time.sleep(seconds)


# --- Input, through the X server's test extension -------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def move_pointer(x, y):
    xdotool("mousemove", x, y)


def click(x, y, button=1):
    move_pointer(x, y)
    xdotool("click", button)


def key(name):
    xdotool("key", name)


# --- The settings file ------------------------------------------------------------------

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


# --- The program ------------------------------------------------------------------------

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
        strip = self.screen.wait_for_strip(game)
        return game, strip

    def assert_quiet_end(self, game, before, timeout=10.0):
        """The program ended with code 0, printed nothing and left the settings alone."""
        code, output = game.wait_for_end(timeout)
        self.assertEqual(code, 0, f"exit code; it printed {output!r}")
        self.assertEqual(output, "", "tovrel printed something")
        self.assertEqual(self.home.settings_state(), before, "the settings file changed")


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



# --- A window manager and panels ---------------------------------------------------------

ALL_DESKTOPS = 0xFFFFFFFF
OPENBOX_DESKTOPS = 4


def start_openbox(screen, folder):
    """Starts openbox on the screen's display with OPENBOX_DESKTOPS workspaces, the
    first one shown, and waits until it has published them and the work area. Its
    configuration goes into folder. Returns the process."""
    from Xlib import Xatom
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
    from Xlib import X, Xatom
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
    window.map()
    screen.display.sync()
    return window


def work_area(screen):
    """The shown workspace's work area as left, top, right, bottom."""
    values = screen.property(screen.root, "_NET_WORKAREA") or []
    current = (screen.property(screen.root, "_NET_CURRENT_DESKTOP") or [0])[0]
    x, y, width, height = values[4 * current:4 * current + 4]
    return x, y, x + width, y + height


# --- The X server's view ------------------------------------------------------------------

STRIP_WIDTH, STRIP_HEIGHT = 496, 56
CELLS = 31
ROW_TOP = 40  # the board row's top within the strip


def load_image(path):
    """A picture file of the source tree as rows of (r, g, b)."""
    path = os.path.join(SOURCE_ROOT, path)
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return [[tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
            for y in range(height)]


def load_icon_image(size):
    """The size x size picture of the program's icon file, which holds several."""
    path = os.path.join(SOURCE_ROOT, "menu", "Tovrel.ico")
    frames = subprocess.run(["identify", "-format", "%p %w\n", path], check=True,
                            capture_output=True, text=True).stdout.split("\n")
    index = next(frame.split()[0] for frame in frames if frame.split()[1:] == [str(size)])
    return load_image(os.path.join("menu", f"Tovrel.ico[{index}]"))


def load_picture(number):
    """The picture rgn/pictures/pic<number>.bmp."""
    return load_image(os.path.join("rgn", "pictures", f"pic{number}.bmp"))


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


class Screen:
    """The test's own connection to the display."""

    def __init__(self, name=None):
        """A connection to the display of that name, else to the test's own."""
        from Xlib import display
        self.display = display.Display(name)
        self.root = self.display.screen().root
        self._pictures = {}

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
        from Xlib import X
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
        from Xlib import X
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

    def wait_for_strip(self, game, timeout=10.0):
        """The strip once it is shown with its shape and its first drawing."""
        strip = self.wait_for_window(game, "Form1", timeout)
        wait_until(lambda: self.shape_pixels(strip), timeout, what="the strip's shape")
        wait_until(lambda: self.panel_shown(strip), timeout, what="the strip's drawing")
        return strip

    def panel_shown(self, strip):
        """Whether the top rows of the score panel, above its label, are on the screen."""
        x0, y0, width, _ = self.geometry(strip)
        k = max(1, width // STRIP_WIDTH)  # the strip on a screen of GDK scale k
        shown = self.pixels(x0, y0, 48 * k, 3 * k)
        panel = self.picture(0)
        inside = [(x, y) for (x, y) in self.shape_pixels(strip) if x < 48 * k and y < 3 * k]
        return inside and all(shown[y][x] == panel[y // k][x // k] for (x, y) in inside)

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        g = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return -at.x, -at.y, g.width, g.height

    def shape_pixels(self, window, kind="bounding"):
        """The pixels, relative to the window, inside its bounding or input shape."""
        from Xlib.ext import shape
        sk = shape.SK.Bounding if kind == "bounding" else shape.SK.Input
        pixels = set()
        for r in window.shape_get_rectangles(sk).rectangles:
            pixels.update((x, y) for x in range(r.x, r.x + r.width)
                          for y in range(r.y, r.y + r.height))
        return pixels

    def send_close_request(self, window):
        """What a window manager sends when the user closes a window."""
        from Xlib import X
        from Xlib.protocol import event
        message = event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.display.flush()

    def announce_work_area(self, height):
        """Does what a window manager does for a panel along the bottom edge: it
        names itself on the root window and publishes the work area above the
        panel. Toolkits read the work area only while a window manager is named."""
        from Xlib import X, Xatom
        if not hasattr(self, "_wm_check"):
            self._wm_check = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                                     override_redirect=True)
            for window in (self.root, self._wm_check):
                window.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW,
                                       32, [self._wm_check.id])
            self._wm_check.change_property(self.atom("_NET_WM_NAME"),
                                           self.atom("UTF8_STRING"), 8, b"panel")
            self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                      [self.atom("_NET_WORKAREA"),
                                       self.atom("_NET_CURRENT_DESKTOP"),
                                       self.atom("_NET_NUMBER_OF_DESKTOPS")])
            self.root.change_property(self.atom("_NET_NUMBER_OF_DESKTOPS"), Xatom.CARDINAL,
                                      32, [1])
            self.root.change_property(self.atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL,
                                      32, [0])
        self.root.change_property(self.atom("_NET_WORKAREA"), Xatom.CARDINAL, 32,
                                  [0, 0, SCREEN_WIDTH, height])
        self.display.sync()

    def withdraw_work_area(self):
        for name in ("_NET_WORKAREA", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
                     "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"):
            self.root.delete_property(self.atom(name))
        if hasattr(self, "_wm_check"):
            self._wm_check.destroy()
            del self._wm_check
        self.display.sync()

    def window_below(self, above, box):
        """A window of the test's own at box, stacked just below `above`, that
        notes the presses it receives."""
        from Xlib import X
        x, y, width, height = box
        window = self.root.create_window(x, y, width, height, 0, X.CopyFromParent,
                                         override_redirect=True,
                                         event_mask=X.ButtonPressMask)
        window.map()
        window.configure(sibling=above, stack_mode=X.Below)
        self.display.sync()
        return window

    def focus(self, window):
        """Gives the keyboard to the window; None: to whatever lies under the pointer."""
        from Xlib import X
        self.display.set_input_focus(window if window is not None else X.PointerRoot,
                                     X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()

    def hold_keys_without_repeat(self, test):
        """Keeps the server from repeating a key held down, for the test: a repeat
        would be a fresh press to whatever window has the keyboard by then."""
        from Xlib import X
        self.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.display.sync()

        def repeat_again():
            self.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeDefault)
            self.display.sync()
        test.addCleanup(repeat_again)

    def presses_on(self, window):
        """The presses that reached the window since the last call, as (x, y)."""
        from Xlib import X
        presses = []
        self.display.sync()
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type == X.ButtonPress and event.window.id == window.id:
                presses.append((event.event_x, event.event_y))
        return presses

    # Pixels.

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, rows of (r, g, b)."""
        from Xlib import X
        data = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
        return [[(data[4 * (row * width + col) + 2], data[4 * (row * width + col) + 1],
                  data[4 * (row * width + col)]) for col in range(width)]
                for row in range(height)]

    def picture(self, number):
        if number not in self._pictures:
            self._pictures[number] = load_picture(number)
        return self._pictures[number]

    def board(self, strip):
        """The code each board cell shows: 0 empty, 1..3 player hands, 4..6 enemy
        hands, 7 a burst, -1 a picture that is none of these."""
        x0, y0, _, _ = self.geometry(strip)
        shape = self.shape_pixels(strip)
        row = self.pixels(x0, y0 + ROW_TOP, STRIP_WIDTH, 16)
        codes = []
        for cell in range(CELLS):
            inside = [(x - 16 * cell, y - ROW_TOP) for (x, y) in shape
                      if 16 * cell <= x < 16 * cell + 16 and y >= ROW_TOP]
            codes.append(self._picture_in(row, cell, inside))
        return codes

    def _picture_in(self, row, cell, inside):
        if not inside:
            return 0
        for number in range(1, 8):
            picture = self.picture(number)
            if all(row[y][16 * cell + x] == picture[y][x] for (x, y) in inside):
                return number
        return -1


def enemy_front(board):
    """(cell, hand) of the leftmost enemy hand, or (None, None)."""
    for cell, code in enumerate(board):
        if 4 <= code <= 6:
            return cell, code - 3
    return None, None


def player_hands(board):
    return [cell for cell, code in enumerate(board) if 1 <= code <= 3]


def beating(hand):
    """The hand that beats hand: rock beats scissors, scissors paper, paper rock."""
    return {2: 1, 3: 2, 1: 3}[hand]


def losing_to(hand):
    return {1: 2, 2: 3, 3: 1}[hand]


# Where the player clicks, in pixels of the strip.
HAND_BUTTON = {1: (8, 24), 2: (24, 24), 3: (40, 24)}
START_LABEL = (20, 8)
ARROW_KEY = {1: "Left", 2: "Down", 3: "Right"}


def click_on(screen, strip, point, button=1):
    x0, y0, _, _ = screen.geometry(strip)
    click(x0 + point[0], y0 + point[1], button)


def point_at(screen, strip, point):
    x0, y0, _, _ = screen.geometry(strip)
    move_pointer(x0 + point[0], y0 + point[1])


# --- The accessibility bus -----------------------------------------------------------------

def accessible_app(game, timeout=10.0):
    """The game's application object on the accessibility bus."""
    import pyatspi

    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == game.pid:
                    return app
            except Exception:
                continue
        return None
    return wait_until(found, timeout, what="tovrel on the accessibility bus")


def showing(accessible):
    import pyatspi
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def wait_for_accessible_window(game, role_names, name=None, timeout=10.0):
    """A showing top-level accessible of the game with one of the roles (and name)."""
    def found():
        if not game.running():
            raise AssertionError(f"tovrel ended: {game.wait_for_end()}")
        app = accessible_app(game)
        for window in app:
            if window is None or not showing(window):
                continue
            if window.getRoleName() in role_names and (name is None or window.name == name):
                return window
        return None
    return wait_until(found, timeout, what=f"a {'/'.join(role_names)} named {name!r}")


def descendants(accessible, role_name=None):
    """Every accessible below this one, depth first, optionally of one role."""
    found = []
    for child in accessible:
        if child is None:
            continue
        if role_name is None or child.getRoleName() == role_name:
            found.append(child)
        found.extend(descendants(child, role_name))
    return found


def states(accessible):
    import pyatspi
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def extents(accessible):
    import pyatspi
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click_accessible(accessible):
    """A real click of the mouse in the middle of an accessible's box."""
    x, y, width, height = extents(accessible)
    click(x + width // 2, y + height // 2)


VERSION_TITLE = "バージョン情報"


def open_popup_menu(screen, game, strip):
    """Opens the popup menu with the right button on the paper button."""
    click_on(screen, strip, HAND_BUTTON[3], button=3)
    return wait_for_accessible_window(game, {"window"})


def menu_item(menu, name):
    """The one item of an open menu with that caption."""
    items = [item for item in descendants(menu) if item.name == name]
    if len(items) != 1:
        raise AssertionError(f"{len(items)} menu items named {name!r}")
    return items[0]


def open_version_box(screen, game, strip):
    """Chooses バージョン情報 in the popup menu; returns the box's accessible and its
    X window."""
    click_accessible(menu_item(open_popup_menu(screen, game, strip), VERSION_TITLE))
    box = wait_for_accessible_window(game, {"dialog", "frame"}, VERSION_TITLE)
    return box, screen.wait_for_window(game, VERSION_TITLE)


def score_text(game):
    """What the label on the strip's score panel reads, as a screen reader hears it."""
    strip = wait_for_accessible_window(game, {"frame"}, "Form1")
    labels = descendants(strip, "label")
    return labels[0].name if len(labels) == 1 else None


def message_box_texts(box):
    """The texts of a message box's labels, without empty ones."""
    return [label.name for label in descendants(box, "label") if label.name]
