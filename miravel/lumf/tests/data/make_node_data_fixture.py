"""Writes the fixture files of the node dataset tests (HDF5 1.8 format).

Usage: make_node_data_fixture.py <fixture.h5>
Beside the fixture it writes <fixture>-external.h5, the target of the
fixture's external link, which the readers must never reach.
"""

import sys

import h5py
import numpy as np

path = sys.argv[1]
external_path = path[: -len(".h5")] + "-external.h5"

with h5py.File(external_path, "w", libver="v108") as other:
    other["secret"] = np.arange(3, dtype=np.float32)
    other.create_group("elsewhere")

with h5py.File(path, "w", libver="v108") as f:
    for part, value in (("major", 1), ("minor", 0), ("revision", 0)):
        f.attrs["lumf.version." + part] = np.int32(value)

    node = f.create_group("node")
    node.attrs["lumf.comment"] = "Kommentar \u00fcber \u20ac"
    node.attrs["lumf.id"] = "id-17"

    # Content: two datasets, a group, and links that are not children.
    node["values"] = np.arange(6, dtype=np.float32).reshape(2, 3)
    node.create_group("child")
    node["softData"] = h5py.SoftLink("/node/values")
    node["softGroup"] = h5py.SoftLink("/node/child")
    node["externalData"] = h5py.ExternalLink(external_path.split("/")[-1], "/secret")
    node["externalGroup"] = h5py.ExternalLink(external_path.split("/")[-1], "/elsewhere")

    # A Latin-1 byte of the Windows-1252 range, in the ASCII character set.
    latin = h5py.string_dtype("ascii", 4)
    node.create_dataset("latin", data=np.array(b"\x80ab", dtype="S4"), dtype=latin)

    # A compound of a float and an 8-byte string; one with a member no column holds.
    table = np.array(
        [(1.5, b"first"), (-2.25, b"second"), (3.0, b"eight888")],
        dtype=[("value", "<f4"), ("name", "S8")],
    )
    node["table"] = table
    mixed_type = np.dtype([("count", "<i2"), ("note", h5py.string_dtype()), ("weight", ">f8")])
    mixed = np.array([(7, "x", 0.5)], dtype=mixed_type)
    node.create_dataset("mixed", data=mixed)
    swapped = np.array([(1, 2.5)], dtype=[("id", ">u4"), ("weight", ">f8")])
    node["swapped"] = swapped

    # Special types.
    enum_type = h5py.enum_dtype({"red": 0, "green": 1}, basetype="i1")
    node.create_dataset("enum", data=np.array([0, 1], dtype="i1"), dtype=enum_type)
    legacy = node.create_dataset("legacyBoolean", data=np.array([1, 0], dtype=np.uint8))
    legacy.attrs["lumf.boolean"] = np.int32(1)
    odd = node.create_dataset("oddType", data=np.array([4, 5], dtype=np.int32))
    odd.attrs["lumf.datatype"] = "weird"
    stamp_text = np.array(b"2021-03-04T05:06:07Z", dtype="S21")
    stamp = node.create_dataset("stamp", data=stamp_text)
    stamp.attrs["lumf.datatype"] = "timestamp"
    node.create_dataset("untypedStamp", data=stamp_text)

    # Texts as h5py writes them: variable-length scalar and list.
    node["vlenText"] = "Gr\u00fc\u00dfe \u2713"
    node["textList"] = np.array(["a", "\u00e9t\u00e9", ""], dtype=h5py.string_dtype())

    # Halves: every bit pattern and numpy's widening of it.
    bits = np.arange(65536, dtype=np.uint32).astype(np.uint16)
    halves = node.create_dataset("halfBits", data=bits)
    halves.attrs["lumf.datatype"] = "half"
    node["halfWidened"] = bits.view(np.float16).astype(np.float32)

    # Floats and numpy's narrowing of them to halves.
    rng = np.random.default_rng(22)
    floats = np.concatenate(
        [
            np.array(
                [65519.0, 65520.0, 3 * 2.0**-25, -0.0, 0.0, 1e-8, -1e-8, 2.0**-24, 2.0**-25,
                 65504.0, 1e6, -1e6, np.inf, -np.inf, 1.0009765625, 1.00048828125],
                dtype=np.float32,
            ),
            rng.standard_normal(4000).astype(np.float32) * np.float32(1000),
            rng.standard_normal(4000).astype(np.float32) * np.float32(1e-5),
        ]
    )
    node["narrowInput"] = floats
    with np.errstate(over="ignore"):
        node["narrowExpected"] = floats.astype(np.float16).view(np.uint16)
