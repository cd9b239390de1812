"""The accessibility bus (AT-SPI): the game's windows, menus, message boxes and
labels as a screen reader finds and reads them, and the ways to the popup menu and
the version box."""

import pyatspi

from .input import click, click_on
from .strip import HAND_BUTTON
from .wait import wait_until

VERSION_TITLE = "バージョン情報"


def accessible_app(game, timeout=10.0):
    """The game's application object on the accessibility bus."""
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
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click_accessible(accessible):
    """A real click of the mouse in the middle of an accessible's box."""
    x, y, width, height = extents(accessible)
    click(x + width // 2, y + height // 2)


# --- The game's menu and boxes ----------------------------------------------------------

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
