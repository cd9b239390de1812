"""Support of the end-to-end tests of the native tovrel program.

Every test file runs on an Xvfb of its own and in a private D-Bus session with
its own accessibility bus, so that test files run side by side. The program is
driven from outside, as a player drives it: xdotool moves the pointer, clicks and
types (no window manager runs, so keys go to the window that took the keyboard
last, or else to the window under the pointer), the X server tells the windows'
shapes, places and properties, and the accessibility bus (AT-SPI) tells the texts
of the menus and boxes.

One module a job:
    testcase       GameTestCase, the base of the tests, and main(), which runs a
                   test file inside a display and session of its own
    display        X servers (Xvfb) and what a desktop puts on them: openbox,
                   panels, a work area
    desktops       the desktops the strip is tried on: each window manager with
                   its bar at the bottom, started on the test's display
    on_desktop     what the strip is to be on every desktop, checked from outside
    game           the tovrel process and the temporary home it runs in
    screen         the X server's view: windows, properties, shapes, pixels, the
                   test's own windows and the keyboard's focus; screenshots
    strip          the game's strip on the screen: its size, its pictures, the
                   board read from them, where the player clicks
    input          real input through xdotool
    accessibility  the accessibility bus: menus, boxes and labels as a screen
                   reader reads them
    wait           polling for a condition

Run a test file directly, for instance

    TOVREL_BINARY=build-linux/bin/tovrel /usr/bin/python3 tests/linux/e2e/play_test.py \\
        PlayTest.test_a_cleared_row_wins_the_level_and_deals_the_next

TOVREL_SCREENSHOTS names a folder for the screenshots that some tests take.
"""
