"""Real input through the X server's test extension, by xdotool: the pointer, its
buttons and the keys, at screen points or at points of a window."""

import subprocess


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def move_pointer(x, y):
    xdotool("mousemove", x, y)


def click(x, y, button=1):
    move_pointer(x, y)
    xdotool("click", button)


def key(name):
    xdotool("key", name)


def click_on(screen, window, point, button=1):
    """Clicks at point, in pixels of the window."""
    x0, y0, _, _ = screen.geometry(window)
    click(x0 + point[0], y0 + point[1], button)


def point_at(screen, window, point):
    """Moves the pointer to point, in pixels of the window."""
    x0, y0, _, _ = screen.geometry(window)
    move_pointer(x0 + point[0], y0 + point[1])
