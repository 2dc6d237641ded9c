#!/usr/bin/env python3
"""Writes a material file whose texture the loading refuses to read, beside a
damaged group that the loading never opens, for the loading tests.

Usage: make_walked_damage.py <kind> <svbrdf material file> <target>

<target> holds the root attributes and the material list of the SVBRDF
material file, whose "plain" diffuse texture is stored in chunks through the
filter "scaleoffset" (which the reader refuses), and before the list, first
in the root both by name and by order, the group "/a", damaged as <kind> says:
  link-version    "/a" holds the group "child", its link message of
                  version 9
  name-index      "/a" holds twelve groups (dense link storage), its name
                  index's root counting one record more than it holds
A search of the whole file for an object's name walks "/a" first. Checksums
are made to match again (with the helpers of the material reader's damage
fixtures), so that only the damage is seen.
"""
import os
import struct
import sys

import h5py

DIFFUSE = "com.orvane.Materials/plain/com.orvane.Resources/diffuse/Data"


def write(kind, source_path, target_path):
    with h5py.File(target_path, "w", libver=("v108", "v108"), track_order=True) as target:
        damaged = target.create_group("a")
        names = ["child"] if kind == "link-version" else ["child%d" % (100 + i) for i in range(12)]
        for name in names:
            damaged.create_group(name)
        with h5py.File(source_path, "r") as source:
            for name in source.attrs:
                target.attrs.create(name, source.attrs[name], dtype=source.attrs.get_id(name).dtype)
            source.copy(source["com.orvane.Materials"], target)
        texture = target[DIFFUSE][()]
        del target[DIFFUSE]
        target.create_dataset(DIFFUSE, data=texture, chunks=texture.shape, scaleoffset=2)


def damage_link_version(data, checks):
    # A hard link of an ASCII name without creation order: version, flags,
    # the name's length, the name.
    at = checks.only(data, b"\x01\x00\x05child")
    header = data.rfind(b"OHDR", 0, at)
    end = checks.sealed_end(data, header)
    data[at] = 9
    checks.reseal(data, header, end)


def damage_name_index(data, checks):
    # The version-2 B-tree header indexing links by the hash of their names
    # (record type 5): its root's record count follows the root's address,
    # and its checksum covers the first 34 bytes.
    at = checks.only(data, b"BTHD\x00\x05")
    count = struct.unpack_from("<H", data, at + 24)[0]
    struct.pack_into("<H", data, at + 24, count + 1)
    checks.reseal(data, at, at + 34)


def main(kind, source_path, target_path):
    damages = {"link-version": damage_link_version, "name-index": damage_name_index}
    if kind not in damages:
        sys.exit("unknown kind " + kind)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "..", "lumf", "tests", "fixtures"))
    import make_received_damage as checks

    write(kind, source_path, target_path)
    with open(target_path, "rb") as stored:
        data = bytearray(stored.read())
    damages[kind](data, checks)
    with open(target_path, "wb") as stored:
        stored.write(data)


if __name__ == "__main__":
    main(*sys.argv[1:4])
