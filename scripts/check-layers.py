#!/usr/bin/env python3
"""Prints the project's target graph and fails on a link against the order of
the layers or on a target that borrows another's include folder.

Usage: scripts/check-layers.py <configured build folder>

The links come from `cmake --graphviz`; where each target lives and which
include folders it sets itself come from target-folders.txt, which the
configure step writes (ov_write_target_folders in cmake/OvHelpers.cmake).
A target's layer is that of its folder (LAYERS below). A target may link
targets of its own layer or of the layers below; targets of one layer must
not link each other in a cycle. Tests and header checks are held to the
layer of the library they test; the benchmarks stand above everything.
"""

import os
import re
import subprocess
import sys
import tempfile

# Folders from the bottom up. A folder's layer is the number of its group;
# the ov- libraries are ordered among themselves too, as the top-level
# CMakeLists.txt adds them.
LAYERS = [
    # What every test program links (the leak check's support) and its test.
    ("test support", ["testing"]),
    ("ov libraries", ["libs/ov-base"]),
    ("ov libraries", ["libs/ov-serialization"]),
    ("ov libraries", ["libs/ov-image"]),
    ("ov libraries", ["libs/ov-options"]),
    ("ov libraries", ["libs/ov-color"]),
    ("ov libraries", ["libs/ov-image-io"]),
    ("ov libraries", ["libs/ov-measurement"]),
    ("ov libraries", ["libs/kelvane"]),
    # Only the lowest part of the application basics stands below the core
    # utilities; the rest of Libraries/Basics links them and stands with the
    # application.
    ("basics", ["Libraries/Basics/Core"]),
    # The dependency-free legacy code that the BRDF family shares.
    ("utils", ["miravel/utils", "miravel/legacy/common"]),
    ("material file", ["miravel/lumf"]),
    # What the numerics share (their errors) stands with them. The colour work
    # of the core utilities (colour metadata, display colour spaces) builds on
    # the colour specifications and the minimizers, so it stands with the
    # numerics too, above the material file.
    ("numerics", ["miravel/numerics", "miravel/minimizer", "miravel/multiflux",
                  "miravel/utils/color"]),
    ("brdf, fitting", ["miravel/brdf", "miravel/fitting"]),
    ("decode, legacy, tinctra", ["miravel/decode", "miravel/legacy", "miravel/tinctra"]),
    # The decoders' GPU tests render through the GL layer above them.
    ("mview", ["miravel/mview", "miravel/legacy/gl-tests", "miravel/decode/gl-tests"]),
    ("application", ["Libraries", "ViewerLibrary", "Main", "Splash", "Viewer"]),
    ("benchmarks", ["bench"]),
]
# Targets declared in the top folder: build helpers every target may use.
HELPER_FOLDER = ""


def layer_of_folder(folder):
    """Index into LAYERS of the longest listed folder holding `folder`."""
    best = None
    best_length = -1
    for index, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if folder == prefix or folder.startswith(prefix + "/"):
                if len(prefix) > best_length:
                    best, best_length = index, len(prefix)
    return best


def read_targets(build):
    """name -> (source folder relative to the project, binary folder, includes)."""
    source_root = None
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                source_root = line.split("=", 1)[1].strip()
    targets = {}
    with open(os.path.join(build, "target-folders.txt"), encoding="utf-8") as listing:
        for line in listing:
            name, source_dir, binary_dir, includes = line.rstrip("\n").split("\t")
            folder = os.path.relpath(source_dir, source_root)
            targets[name] = (
                "" if folder == "." else folder,
                binary_dir,
                [item for item in includes.split("|") if item],
            )
    return source_root, targets


def read_links(build):
    """Edges (from, to) between targets, as cmake --graphviz draws them."""
    with tempfile.TemporaryDirectory() as scratch:
        options = os.path.join(build, "CMakeGraphVizOptions.cmake")
        with open(options, "w", encoding="utf-8") as out:
            out.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n")
            out.write("set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
        dot = os.path.join(scratch, "targets.dot")
        subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build, check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as graph:
            text = graph.read()
    labels = dict(re.findall(r'"(node\d+)" \[ label = "([^"]*)"', text))
    edges = set()
    for source, target in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        edges.add((labels[source], labels[target]))
    return edges


def include_path(entry):
    """The build-tree path of an include entry, or None for one that is not
    a plain folder (install paths, properties of other targets)."""
    match = re.fullmatch(r"\$<BUILD_INTERFACE:(.*)>", entry)
    if match:
        entry = match.group(1)
    if entry.startswith("$<"):
        return None
    return os.path.normpath(entry)


def inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def borrowed_includes(source_root, binary_root, targets):
    """(target, include folder, owner) for each include folder a target sets
    that lies in another target's folder: the target should link a target
    that brings that folder instead."""
    found = []
    for name, (folder, binary_dir, includes) in sorted(targets.items()):
        own = [os.path.normpath(os.path.join(source_root, folder)), os.path.normpath(binary_dir)]
        for entry in includes:
            path = include_path(entry)
            if path is None or any(inside(path, mine) for mine in own):
                continue
            if not (inside(path, source_root) or inside(path, binary_root)):
                continue  # a system or third-party folder
            owner = max((other_folder for other_folder, _, _ in targets.values()
                         if other_folder and inside(path, os.path.join(source_root, other_folder))),
                        key=len, default=None)
            found.append((name, path, f"the folder {owner}" if owner else "another folder"))
    return found


def cycles(nodes, edges):
    """Strongly connected groups of more than one target (Tarjan)."""
    successors = {node: sorted(b for a, b in edges if a == node and b in nodes) for node in nodes}
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in successors[node]:
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return groups


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    source_root, targets = read_targets(build)
    edges = read_links(build)

    problems = []
    layer = {}
    for name, (folder, _, _) in targets.items():
        if folder == HELPER_FOLDER:
            continue
        found = layer_of_folder(folder)
        if found is None:
            problems.append(f"{name}: folder {folder} has no layer (add it to LAYERS in {__file__})")
        else:
            layer[name] = found

    # The graph, layer by layer, with each target's links inside the project.
    print("Target graph (layers from the bottom; '!' marks a link against the order):")
    against = []
    for number, (title, prefixes) in enumerate(LAYERS):
        members = sorted(name for name, found in layer.items() if found == number)
        if not members:
            continue
        print(f"[{number}] {title} ({', '.join(prefixes)})")
        for name in members:
            links = sorted(b for a, b in edges if a == name and b in layer)
            shown = []
            for linked in links:
                if layer[linked] > number:
                    against.append((name, linked))
                    shown.append(f"!{linked}")
                else:
                    shown.append(linked)
            print(f"    {name}" + (f" -> {', '.join(shown)}" if shown else ""))

    for name, linked in against:
        problems.append(
            f"{name} ({LAYERS[layer[name]][0]}, {targets[name][0]}) links {linked} "
            f"({LAYERS[layer[linked]][0]}, {targets[linked][0]}), a layer above it")
    for group in cycles(set(layer), edges):
        problems.append("targets link each other in a cycle: " + ", ".join(group))
    for name, path, owner in borrowed_includes(source_root, os.path.normpath(build), targets):
        problems.append(f"{name} uses the include folder {os.path.relpath(path, source_root)} "
                        f"in {owner} instead of linking a target that provides it")

    if problems:
        print(f"\n{len(problems)} layer problem(s):")
        for problem in problems:
            print(f"  {problem}")
        return 1
    print("\nThe layers are in order.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
