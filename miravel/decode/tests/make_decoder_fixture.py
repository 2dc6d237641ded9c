#!/usr/bin/env python3
"""Writes the material file that the decoder creation and CPU decoder base
tests read.

Usage: make_decoder_fixture.py <output file>

Written by h5py in the 1.8 object format. Material "decoders" holds one
representation per case of the creation functions (the index is the node's
name):
  0  an SVBRDF stamped "Version" 2.0.0, newer than the format;
  1  the same stamped 1.9.0;
  2  a Dpvf whose "RepresentationClass" is "FactorizedBTF";
  3  an SVBRDF whose "RepresentationClass" is "SVBSDF";
  4  a Layered representation;
  5  a Dfmf of 3 x 2 pixels with camera and lamp tables over two sample
     rotations (the ids repeat across rotations with other angles).
"""
import sys

import h5py
import numpy as np

LIBVER = ("v108", "v108")
REPRESENTATIONS = "com.orvane.Enumeration<com.orvane.Representation>"
TEXT = h5py.string_dtype("utf-8")

# (id, rotation, theta, phi) rows of the measurement geometry.
VIEWS = [(20, 0.0, 0.1, 0.2), (21, 0.0, 0.5, 1.0), (20, 0.5, 0.7, 2.0)]
LIGHTS = [(10, 0.0, 0.3, 0.4), (11, 0.0, 0.9, 3.0), (10, 0.5, 1.1, 5.0)]


def typed(parent, name, key):
    group = parent.create_group(name, track_order=True)
    group.attrs.create("lumf.type", key, dtype=h5py.string_dtype("ascii"))
    return group


def representation(parent, index, key, version=None, representation_class=None):
    group = typed(parent, str(index), key)
    if version is not None:
        group.create_dataset("Version", data=np.array(version, dtype=np.int32))
    if representation_class is not None:
        group.create_dataset("RepresentationClass", data=representation_class, dtype=TEXT)
    return group


def table(group, name, id_column, rows):
    dtype = np.dtype([(id_column, np.int32), ("Rotation", np.float32),
                      ("Theta", np.float32), ("Phi", np.float32)])
    group.create_dataset(name, data=np.array(rows, dtype=dtype))


def main(path):
    with h5py.File(path, "w", libver=LIBVER, track_order=True) as f:
        for part, value in (("major", 1), ("minor", 9), ("revision", 0)):
            f.attrs.create("lumf.version." + part, value, dtype=np.int32)
        materials = typed(f, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>")
        material = typed(materials, "decoders", "com.orvane.Material")
        reps = typed(material, "com.orvane.Representations", REPRESENTATIONS)
        representation(reps, 0, "com.orvane.Svbrdf", [2, 0, 0])
        representation(reps, 1, "com.orvane.Svbrdf", [1, 9, 0])
        representation(reps, 2, "com.orvane.Dpvf", [1, 9, 0], "FactorizedBTF")
        representation(reps, 3, "com.orvane.Svbrdf", [1, 9, 0], "SVBSDF")
        representation(reps, 4, "com.orvane.Layered", [1, 9, 0])
        chunked = representation(reps, 5, "com.orvane.Dfmf", [1, 9, 0])
        table(chunked, "Views", "CameraID", VIEWS)
        table(chunked, "Lights", "LampID", LIGHTS)
        info = typed(chunked, "com.orvane.MetaData", "com.orvane.RepresentationInfo")
        for name, value in (("WidthPixel", 3), ("HeightPixel", 2)):
            info.create_dataset(name, data=np.array([value], dtype=np.int32))
        for name, value in (("WidthMM", 30.0), ("HeightMM", 20.0)):
            info.create_dataset(name, data=np.array([value], dtype=np.float32))


if __name__ == "__main__":
    main(sys.argv[1])
