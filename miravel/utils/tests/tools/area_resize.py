"""Reference area-weighted reductions: reads a float32 image (height width
channels header, then pixels) and writes it resized with INTER_AREA to each
WIDTHxHEIGHT given, as <prefix>WIDTHxHEIGHT.raw."""
import sys

import cv2
import numpy as np

source, prefix = sys.argv[1], sys.argv[2]
raw = np.fromfile(source, dtype=np.float32)
height, width, channels = (int(v) for v in raw[:3])
image = raw[3:].reshape(height, width, channels)
for size in sys.argv[3:]:
    new_width, new_height = (int(v) for v in size.split("x"))
    resized = cv2.resize(image, (new_width, new_height), interpolation=cv2.INTER_AREA)
    resized.astype(np.float32).tofile(f"{prefix}{size}.raw")
