"""Times h5py reading every dataset of one group into numpy values.

Usage: h5py_read_values.py <file> <group> <repetitions>
Prints the best time in seconds of one pass over the group's datasets
(opening each and reading it whole), on one line.
"""

import sys
import time

import h5py

path, group_name, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
best = float("inf")
with h5py.File(path, "r") as f:
    group = f[group_name]
    for _ in range(repetitions):
        start = time.perf_counter()
        values = {name: dataset[()] for name, dataset in group.items()}
        best = min(best, time.perf_counter() - start)
        del values
print(best)
