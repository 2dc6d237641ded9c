"""Times numpy's widening of N float16 values to float32.

Usage: numpy_widen.py <count> <repetitions>
Prints the best time in seconds of `astype(np.float32)` alone.
"""

import sys
import time

import numpy as np

count, repetitions = int(sys.argv[1]), int(sys.argv[2])
halves = (np.arange(count, dtype=np.uint32) % 65536).astype(np.uint16).view(np.float16)
best = float("inf")
for _ in range(repetitions):
    start = time.perf_counter()
    widened = halves.astype(np.float32)
    best = min(best, time.perf_counter() - start)
    del widened
print(best)
