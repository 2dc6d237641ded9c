#!/usr/bin/python3
"""Starts the viewer on the built-in demo as run.sh does, with a fresh HOME,
captures its window once it has settled, checks the 3D view shows a scene
and the window matches its reference, then closes it as a window manager
would and expects a clean exit with the window size stored.

Usage: demo_window_test.py VIEWER DEMO_ROOT OUTPUT_DIR REFERENCE_DIR
Set OV_UPDATE_REFERENCES=1 to rewrite the reference picture.
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy
from Xlib import X, display, protocol

WINDOW_TITLE = "Lumf Viewer"
EMPTY_GREY = 53
MEAN_TOLERANCE = 6.0


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def find_window(connection, title):
    pending = [connection.screen().root]
    while pending:
        window = pending.pop()
        try:
            name = window.get_wm_name()
            attributes = window.get_attributes()
        except Exception:
            continue
        if name == title and attributes.map_state == X.IsViewable:
            return window
        try:
            pending.extend(window.query_tree().children)
        except Exception:
            pass
    return None


def capture(window_id, path):
    """The window as an RGB array, also written to `path`."""
    dump = subprocess.run(["xwd", "-silent", "-id", str(window_id)], check=True,
                          capture_output=True).stdout
    subprocess.run(["convert", "xwd:-", path], input=dump, check=True)
    return read_png(path)


def read_png(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3)


def settled_capture(window_id, path, rectangle, timeout):
    """Captures a second apart until two agree and the 3D view shows the
    scene: a view still empty while the scene loads can stay unchanged for
    longer than a second."""
    deadline = time.time() + timeout
    previous = capture(window_id, path)
    while time.time() < deadline:
        time.sleep(1.0)
        current = capture(window_id, path)
        if (current.shape == previous.shape and numpy.array_equal(current, previous)
                and view_problem(current, rectangle) is None):
            return current
        previous = current
    problem = view_problem(previous, rectangle)
    fail(problem if problem else "the window did not settle within %d s" % timeout)


def close_window(connection, window):
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    connection.flush()


def view_problem(picture, rectangle):
    """Why the 3D view's rectangle shows no scene, or None when it does."""
    x, y, width, height = rectangle
    view = picture[y:y + height, x:x + width].astype(numpy.float64)
    if view.size == 0:
        return "the 3D view rectangle %s lies outside the window" % (rectangle,)
    spread = view.std()
    mean = view.mean(axis=(0, 1))
    if spread < 8.0:
        return "the 3D view is blank (spread %.1f, mean %s)" % (spread, mean)
    if numpy.all(numpy.abs(mean - EMPTY_GREY) < 3.0):
        return "the 3D view shows the empty grey"
    if mean[0] > 150 and mean[1] < 60 and mean[2] < 60:
        return "the 3D view shows the red error screen"
    return None


def main():
    # Absolute: the viewer runs in a folder of its own.
    viewer, demo, output, references = (os.path.abspath(path) for path in sys.argv[1:5])
    os.makedirs(output, exist_ok=True)
    picture_path = os.path.join(output, "demo-window.png")
    reference_path = os.path.join(references, "demo-window.png")
    with open(os.path.join(references, "demo-window-view.txt")) as text:
        rectangle = tuple(int(value) for value in text.read().split())

    with tempfile.TemporaryDirectory() as home:
        environment = dict(os.environ, HOME=home,
                           XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                           XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
        settings = os.path.join(environment["XDG_CONFIG_HOME"], "Orvane", "Lumf Viewer.conf")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w") as seeded:
            seeded.write("[Materials]\nPath=%s\n" % os.path.join(demo, "Data", "Materials"))
        material = os.path.join(demo, "Data", "Materials", "Demo Checker.lumf")
        # The scene keeps its environment caches under the working folder.
        process = subprocess.Popen([viewer, "--disable-sig", "--appdir=" + demo, material],
                                   env=environment, cwd=home)
        connection = display.Display()
        try:
            deadline = time.time() + 120
            window = None
            while window is None and time.time() < deadline and process.poll() is None:
                time.sleep(0.5)
                window = find_window(connection, WINDOW_TITLE)
            if window is None:
                fail("no window \"%s\" appeared (exit code %s)" % (WINDOW_TITLE, process.poll()))
            picture = settled_capture(window.id, picture_path, rectangle, 120)
            print("captured %s (%d x %d)" % (picture_path, picture.shape[1], picture.shape[0]))
            if os.environ.get("OV_UPDATE_REFERENCES") == "1":
                subprocess.run(["cp", picture_path, reference_path], check=True)
            reference = read_png(reference_path)
            if reference.shape != picture.shape:
                fail("window %s, reference %s" % (picture.shape, reference.shape))
            difference = numpy.abs(reference.astype(float) - picture.astype(float)).mean()
            print("mean difference to the reference: %.2f" % difference)
            if difference > MEAN_TOLERANCE:
                fail("the window differs from its reference by %.2f on average" % difference)
            close_window(connection, window)
            code = process.wait(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if code != 0:
            fail("the viewer ended with %d" % code)
        with open(settings) as stored:
            if "MainWindowSize" not in stored.read():
                fail("the window size was not stored")
    print("passed")


if __name__ == "__main__":
    main()
