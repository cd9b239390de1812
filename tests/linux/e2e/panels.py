"""Puts openbox and panels on the display named by DISPLAY, for the Windows
program's tests under Wine, which reads the work area once when it starts:

    /usr/bin/python3 tests/linux/e2e/panels.py left:60 bottom:40

Prints "ready" and the work area (left top right bottom) once the window manager
has published it, then keeps the panels until it is ended (SIGTERM) or the display
goes away; openbox goes with it."""

import signal
import sys
import tempfile

from tovrel_e2e.display import make_panel, start_openbox, work_area
from tovrel_e2e.screen import Screen
from tovrel_e2e.wait import wait_until


def main():
    screen = Screen()
    with tempfile.TemporaryDirectory(prefix="tovrel-panels-") as folder:
        openbox = start_openbox(screen, folder)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        try:
            wanted = [argument.split(":") for argument in sys.argv[1:]]
            for edge, thickness in wanted:
                make_panel(screen, edge, int(thickness))
            reserved = {edge: int(thickness) for edge, thickness in wanted}
            height = screen.root.get_geometry().height
            wait_until(lambda: work_area(screen)[0] == reserved.get("left", 0) and
                       work_area(screen)[3] == height - reserved.get("bottom", 0),
                       what="the work area beside the panels")
            print("ready", *work_area(screen), flush=True)
            while True:
                screen.display.next_event()  # fails when the display goes
        finally:
            openbox.terminate()
            openbox.wait()


if __name__ == "__main__":
    main()
