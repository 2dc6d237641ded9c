#!/usr/bin/env python3
"""Writes the material files the file-backed material's loading tests read.

Usage: make_lumf_material_fixture.py <output folder>

Written by h5py in the 1.8 object format. Every representation is an
empty "Layered" one, a class without a texture decoder, stamped 1.9.0:

  materials.lumf         version 1.9; "DefaultItemName" names "second";
                         "first" holds representations 0 and 1 and prefers
                         1, "second" holds representation 0
  default-missing.lumf   the same, but "DefaultItemName" names "absent"
  version-0.5.lumf       materials.lumf stamped 0.5.0
  version-0.6.lumf       materials.lumf stamped 0.6.0
"""
import os
import sys

import h5py
import numpy as np

LIBVER = ("v108", "v108")
REPRESENTATIONS = "com.orvane.Enumeration<com.orvane.Representation>"
TEXT = h5py.string_dtype("utf-8")


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def material(materials, name, count, preferred=None):
    node = typed(materials, name, "com.orvane.Material")
    reps = typed(node, "com.orvane.Representations", REPRESENTATIONS)
    for index in range(count):
        rep = typed(reps, str(index), "com.orvane.Layered")
        rep.create_dataset("Version", data=np.array([1, 9, 0], dtype=np.int32))
    if preferred is not None:
        node.create_dataset("IndexOfPreferredRepresentation",
                            data=np.array([preferred], dtype=np.int32))


def write(path, version, default_name):
    with h5py.File(path, "w", libver=LIBVER, track_order=True) as f:
        for part, value in zip(("major", "minor", "revision"), version):
            f.attrs.create("lumf.version." + part, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials",
                          "com.orvane.Collection<com.orvane.Material>")
        material(materials, "first", 2, preferred=1)
        material(materials, "second", 1)
        materials.create_dataset("DefaultItemName", data=default_name, dtype=TEXT)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "materials.lumf"), (1, 9, 0), "second")
    write(os.path.join(folder, "default-missing.lumf"), (1, 9, 0), "absent")
    write(os.path.join(folder, "version-0.5.lumf"), (0, 5, 0), "second")
    write(os.path.join(folder, "version-0.6.lumf"), (0, 6, 0), "second")


if __name__ == "__main__":
    main(sys.argv[1])
