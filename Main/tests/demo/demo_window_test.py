#!/usr/bin/python3
"""Starts the viewer on the built-in demo as run.sh does, with a fresh HOME,
captures its window once it has settled, checks the 3D view shows a scene
and the window matches its reference, selects the demo material and opens
its properties panel as a user would and compares the panel with its
reference, then closes the window as a window manager would and expects a
clean exit with the window size stored.

Usage: demo_window_test.py VIEWER DEMO_ROOT OUTPUT_DIR REFERENCE_DIR [--non-ascii-copy]
With --non-ascii-copy the demo is first copied into a folder whose name
holds accented, Greek and Chinese letters, and the viewer runs from there.
Set OV_UPDATE_REFERENCES=1 to rewrite the reference pictures.
"""

import os
import shutil
import string
import subprocess
import sys
import tempfile
import time

import numpy
from Xlib import X, display, protocol
from Xlib.ext import xtest

WINDOW_TITLE = "Lumf Viewer"
NON_ASCII_FOLDER = "D\u00e9mo \u03a6\u03c9\u03c2 \u793a\u4f8b"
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


def click(connection, window, x, y):
    """A left click at (x, y) of the window, through the X server as a
    pointer would give it."""
    root = connection.screen().root
    position = window.translate_coords(root, 0, 0)
    # translate_coords gives the root's origin in the window's coordinates.
    xtest.fake_input(connection, X.MotionNotify, x=x - position.x, y=y - position.y)
    xtest.fake_input(connection, X.ButtonPress, 1)
    xtest.fake_input(connection, X.ButtonRelease, 1)
    connection.sync()


def compare_with_reference(picture, picture_path, reference_path, what):
    if os.environ.get("OV_UPDATE_REFERENCES") == "1":
        subprocess.run(["cp", picture_path, reference_path], check=True)
    reference = read_png(reference_path)
    if reference.shape != picture.shape:
        fail("%s %s, reference %s" % (what, picture.shape, reference.shape))
    difference = numpy.abs(reference.astype(float) - picture.astype(float)).mean()
    print("mean difference of the %s to the reference: %.2f" % (what, difference))
    if difference > MEAN_TOLERANCE:
        fail("the %s differs from its reference by %.2f on average" % (what, difference))


def settled_panel(window_id, path, rectangle, timeout):
    """The panel's rectangle once two captures a second apart agree and
    the panel shows more than its background, written to `path`."""
    x, y, width, height = rectangle
    deadline = time.time() + timeout
    previous = None
    while time.time() < deadline:
        time.sleep(1.0)
        panel = capture(window_id, path)[y:y + height, x:x + width]
        if previous is not None and numpy.array_equal(panel, previous) \
                and panel.astype(float).std() > 8.0:
            subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                            "+repage", path], check=True)
            return panel
        previous = panel
    fail("the properties panel did not settle, or shows nothing, within %d s" % timeout)


def ini_value(text):
    """`text` as Qt writes a value into an INI settings file: letters past
    ASCII as hexadecimal escapes, and a hexadecimal digit right after one
    escaped too, so that Qt reads back the same text whatever the file's
    encoding is taken to be."""
    out = []
    escape_next_digit = False
    for letter in text:
        if ord(letter) > 0x7E or (escape_next_digit and letter in string.hexdigits):
            out.append("\\x%x" % ord(letter))
            escape_next_digit = True
        else:
            out.append(letter)
            escape_next_digit = False
    return "".join(out)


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


def read_places(path):
    """The places of demo-properties.txt: a name, then numbers, per line;
    lines starting with "#" are comments."""
    places = {}
    with open(path) as text:
        for line in text:
            words = line.split()
            if words and not words[0].startswith("#"):
                places[words[0]] = tuple(int(value) for value in words[1:])
    return places


def main():
    # Absolute: the viewer runs in a folder of its own.
    viewer, demo, output, references = (os.path.abspath(path) for path in sys.argv[1:5])
    non_ascii_copy = "--non-ascii-copy" in sys.argv[5:]
    os.makedirs(output, exist_ok=True)
    picture_path = os.path.join(output, "demo-window.png")
    panel_path = os.path.join(output, "demo-properties.png")
    with open(os.path.join(references, "demo-window-view.txt")) as text:
        rectangle = tuple(int(value) for value in text.read().split())
    places = read_places(os.path.join(references, "demo-properties.txt"))

    with tempfile.TemporaryDirectory() as home:
        if non_ascii_copy:
            copied = os.path.join(home, NON_ASCII_FOLDER)
            shutil.copytree(demo, copied)
            demo = copied
        environment = dict(os.environ, HOME=home,
                           XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                           XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
        settings = os.path.join(environment["XDG_CONFIG_HOME"], "Orvane", "Lumf Viewer.conf")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w", encoding="utf-8") as seeded:
            seeded.write("[Materials]\nPath=%s\n"
                         % ini_value(os.path.join(demo, "Data", "Materials")))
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
            compare_with_reference(picture, picture_path,
                                   os.path.join(references, "demo-window.png"), "window")

            # The material in the list, then "Properties": the panel below
            # the list shows the material's metadata.
            click(connection, window, *places["material"])
            time.sleep(0.5)
            click(connection, window, *places["properties"])
            panel = settled_panel(window.id, panel_path, places["panel"], 60)
            print("captured %s" % panel_path)
            compare_with_reference(panel, panel_path,
                                   os.path.join(references, "demo-properties.png"),
                                   "properties panel")
            close_window(connection, window)
            code = process.wait(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if code != 0:
            fail("the viewer ended with %d" % code)
        with open(settings, encoding="utf-8") as stored:
            if "MainWindowSize" not in stored.read():
                fail("the window size was not stored")
    print("passed")


if __name__ == "__main__":
    main()
