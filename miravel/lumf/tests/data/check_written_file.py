"""Checks a file that the node dataset tests wrote, through h5py.

Usage: check_written_file.py <file.h5>
Prints one line per mismatch and exits 1 when there is any.
"""

import sys

import h5py
import numpy as np

failures = []


def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r} != {expected!r}")


def layout(dataset):
    return dataset.id.get_create_plist().get_layout()


with h5py.File(sys.argv[1], "r") as f:
    node = f["node"]

    # Character sets: Latin-1 bytes under ASCII (0), everything else UTF-8 (1).
    for name, data, cset in (
        ("eAcute", "\u00e9".encode("latin-1"), 0),
        ("euro", "\u20ac".encode("utf-8"), 1),
        ("nextLine", "\u0085".encode("utf-8"), 1),
    ):
        tid = node[name].id.get_type()
        expect(name + " cset", tid.get_cset(), cset)
        expect(name + " bytes", node[name][()], data)
        expect(name + " layout", layout(node[name]), h5py.h5d.COMPACT)

    lst = node["mixedList"]
    expect("mixedList cset", lst.id.get_type().get_cset(), 1)
    expect("mixedList", [t.decode("utf-8") for t in lst[()]], ["plain", "\u20ac"])

    long_text = node["longText"]
    expect("longText layout", layout(long_text), h5py.h5d.CONTIGUOUS)
    expect("longText length", len(long_text[()]), 100000)

    big = node["floats7680"]
    expect("floats7680 layout", layout(big), h5py.h5d.CHUNKED)
    expect("floats7680 chunks", big.chunks, (7680,))
    expect("floats7680 shuffle", big.shuffle, True)
    expect("floats7680 compression", (big.compression, big.compression_opts), ("gzip", 1))
    expect("floats7680 values", bool(np.array_equal(big[()], np.arange(7680, dtype=np.float32))), True)
    small = node["floats7679"]
    expect("floats7679 layout", layout(small), h5py.h5d.COMPACT)
    expect("floats7679 filters", small.compression, None)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
