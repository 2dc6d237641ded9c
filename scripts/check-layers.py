#!/usr/bin/env python3
"""Fails when a target links one of a higher layer, or compiles with an include
folder of another library's source folder.

Usage: scripts/check-layers.py <build folder>
The build folder must have been configured with
`cmake --graphviz=<build folder>/targets.dot` (the target graph) and
CMAKE_EXPORT_COMPILE_COMMANDS (the include folders).

The layers, lowest first; a target may link targets of its own layer and below.
Tests, header checks and benchmarks are held to the layer of the library they
belong to. Targets outside the table (third-party, helpers) are not checked.
"""

import json
import re
import sys
from pathlib import Path

LAYERS = [
    ("ov libraries", [r"ov-[\w-]+", r"Kelvane"]),
    ("Libraries/Basics", [r"libraries-basics-[\w-]+"]),
    ("miravel utils", [r"miravel-utils", r"miravel-utils-test-tools"]),
    ("material file", [r"miravel-lumf(-[\w-]+)?"]),
    ("minimizer, multiflux", [r"miravel-minimizer", r"miravel-multiflux(-[\w-]+)?", r"miravel-utils-color"]),
    ("brdf, fitting", [r"miravel-brdf", r"miravel-fitting"]),
    ("decode, legacy", [r"miravel-decode", r"miravel-legacy"]),
    ("mview", [r"miravel-mview"]),
    ("application libraries", [r"libraries-[\w-]+", r"viewer-[\w-]+"]),
]

SUFFIXES = re.compile(r"-(tests|display-tests|header-check)$")


def layer_of(target):
    name = SUFFIXES.sub("", target)
    for rank, (_, patterns) in enumerate(LAYERS):
        if any(re.fullmatch(pattern, name) for pattern in patterns):
            # The first matching layer counts, so Basics goes before the
            # application libraries' catch-all.
            return rank
    return None


def graph_edges(dot_file):
    text = dot_file.read_text()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    return [(names[a], names[b]) for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text)]


def reachable(edges, start):
    seen, stack = set(), [start]
    while stack:
        for user, used in edges:
            if user == stack[-1] and used not in seen:
                seen.add(used)
                stack.insert(0, used)
        stack.pop()
    return seen


def borrowed_include_folders(build, source, edges):
    """(target, folder) for every include folder inside the source tree that is
    neither the target's own folder nor the include/ of a library it links."""
    commands = json.loads((build / "compile_commands.json").read_text())
    uses = []
    owners = {}
    for entry in commands:
        output = re.search(r"-o (\S+)", entry["command"])
        owner = output and re.match(r"(.*)/CMakeFiles/([^/]+)\.dir/", output.group(1))
        if not owner:
            continue
        folder, target = owner.group(1), owner.group(2)
        owners.setdefault(folder, set()).add(target)
        uses.append((folder, target, re.findall(r"-(?:I|isystem )\s*(\S+)", entry["command"])))
    found = set()
    linked = {}
    for folder, target, includes in uses:
        for include in includes:
            path = Path(include)
            if not path.is_relative_to(source) or path.is_relative_to(build):
                continue
            relative = path.relative_to(source).as_posix()
            if relative == folder or relative.startswith(folder + "/"):
                continue
            if path.name == "include":
                library = path.parent.relative_to(source).as_posix()
                if target not in linked:
                    linked[target] = reachable(edges, target)
                if owners.get(library, set()) & linked[target]:
                    continue
            found.add((target, relative))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    source = Path(__file__).resolve().parent.parent
    # Declared test-support targets own their folder; linking them is no borrowing.
    allowed = {"miravel/utils/testing", "bench/common"}

    edges = graph_edges(build / "targets.dot")
    failures = []
    for user, used in edges:
        user_rank, used_rank = layer_of(user), layer_of(used)
        if user_rank is not None and used_rank is not None and used_rank > user_rank:
            failures.append(
                f"{user} ({LAYERS[user_rank][0]}) links {used} ({LAYERS[used_rank][0]})"
            )
    for target, folder in sorted(borrowed_include_folders(build, source, edges)):
        if folder not in allowed:
            failures.append(f"{target} compiles with the include folder {folder}")

    for failure in failures:
        print("check-layers:", failure)
    if failures:
        sys.exit(1)
    print("check-layers: every link runs down the layers; no include folder is borrowed")


if __name__ == "__main__":
    main()
