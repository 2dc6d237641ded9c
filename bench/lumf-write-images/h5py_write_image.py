"""The h5py peer of lumf-write-images-bench: writes the same image as a new
float32 dataset of one chunk with shuffle and deflate 1, `repetitions` times
into one file, and prints the best time in seconds.

Usage: h5py_write_image.py <width> <height> <channels> <repetitions> <file>
"""

import sys
import time

import h5py
import numpy as np


def image(width, height, channels):
    # The same values as the C++ side: a pattern deflate neither skips nor
    # finds trivial.
    y, x, c = np.meshgrid(np.arange(height, dtype=np.uint64), np.arange(width, dtype=np.uint64),
                          np.arange(channels, dtype=np.uint64), indexing="ij")
    return (((x * 7 + y * 13 + c * 5) % 251).astype(np.float32) / np.float32(250.0))


def main():
    width, height, channels, repetitions = (int(v) for v in sys.argv[1:5])
    values = image(width, height, channels)
    best = float("inf")
    with h5py.File(sys.argv[5], "w", libver="v108") as f:
        for run in range(repetitions):
            start = time.perf_counter()
            f.create_dataset(f"img{run}", data=values, chunks=values.shape, compression="gzip",
                             compression_opts=1, shuffle=True)
            f.flush()
            best = min(best, time.perf_counter() - start)
    print(f"{best:.6f}")


main()
