"""Waiting for the program: polling a condition until it holds, and plain pauses."""

import time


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
