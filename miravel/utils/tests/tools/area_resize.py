"""Reference area-weighted reduction: reads a float32 image (height width
channels header, then pixels) and writes it resized with INTER_AREA."""
import sys

import cv2
import numpy as np

source, target, new_width, new_height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
raw = np.fromfile(source, dtype=np.float32)
height, width, channels = (int(v) for v in raw[:3])
image = raw[3:].reshape(height, width, channels)
resized = cv2.resize(image, (new_width, new_height), interpolation=cv2.INTER_AREA)
resized.astype(np.float32).tofile(target)
