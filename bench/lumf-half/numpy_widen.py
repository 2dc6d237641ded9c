"""Times numpy's widening of N float16 values to float32.

Usage: numpy_widen.py <count> <repetitions>
Prints the best times in seconds of `astype(np.float32)` (which allocates
its result) and of `np.copyto` into a float32 array made beforehand, on one
line.
"""

import sys
import time

import numpy as np

count, repetitions = int(sys.argv[1]), int(sys.argv[2])
halves = (np.arange(count, dtype=np.uint32) % 65536).astype(np.uint16).view(np.float16)
best_astype = float("inf")
for _ in range(repetitions):
    start = time.perf_counter()
    widened = halves.astype(np.float32)
    best_astype = min(best_astype, time.perf_counter() - start)
    del widened
target = np.empty(count, dtype=np.float32)
np.copyto(target, halves)
best_copyto = float("inf")
for _ in range(repetitions):
    start = time.perf_counter()
    np.copyto(target, halves)
    best_copyto = min(best_copyto, time.perf_counter() - start)
print(best_astype, best_copyto)
