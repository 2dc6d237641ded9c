#!/usr/bin/env python3
"""Writes a material of 500 small datasets and times h5py reading them.

Usage: h5py_metadata_peer.py <file> <repetitions>

Writes <file> (format 1.9.0, 1.8 object format) with the material
"/com.orvane.Materials/M" whose metadata group holds 500 float datasets of 16
values, then prints the best time in seconds of reading every dataset of
the material's subtree into numpy, over <repetitions> runs.
"""
import sys
import time

import h5py
import numpy as np

DATASETS = 500


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def write(path):
    with h5py.File(path, "w", libver=("v108", "v108"), track_order=True) as f:
        for name, value in (("major", 1), ("minor", 9), ("revision", 0)):
            f.attrs.create("lumf.version." + name, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>")
        material = typed(materials, "M", "com.orvane.Material")
        meta = typed(material, "com.orvane.MetaData", "com.orvane.Regular")
        values = np.arange(16, dtype=np.float32)
        for i in range(DATASETS):
            meta.create_dataset("value%03d" % i, data=values + i)


def read_all(path):
    values = []

    def visit(_name, item):
        if isinstance(item, h5py.Dataset):
            values.append(item[()])

    with h5py.File(path, "r") as f:
        f["com.orvane.Materials/M"].visititems(visit)
    return values


def main(path, repetitions):
    write(path)
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        read_all(path)
        best = min(best, time.perf_counter() - start)
    print("%.6f" % best)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
