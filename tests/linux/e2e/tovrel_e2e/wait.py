"""Waiting for the program: polling a condition until it holds, plain pauses, and
the end of a process the test started."""

import subprocess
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


def end_process(process):
    """Asks the process to end, and kills it if it has not within five seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
