"""The Python module's cost for what tests/bench/library_bench.c times: raw
pixels, as a NumPy array read in place, converted `count` times and their
text made; CPU time of the loop alone.

    python3 library_bench.py PIXELS.rgb WIDTH HEIGHT COUNT COLUMNS
"""
import sys
import time

import numpy

import glyphwright

path, width, height, count, columns = sys.argv[1], *map(int, sys.argv[2:])
pixels = numpy.fromfile(path, numpy.uint8).reshape(height, width, 3)
start = time.process_time()
for _ in range(count):
    text = glyphwright.convert(pixels, columns=columns).text
print(f"cpu {time.process_time() - start:.6f} text {len(text.encode())}")
