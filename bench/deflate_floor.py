#!/usr/bin/env python3
"""Deflates a file as the workbook's sheet is deflated, to a file: the floor.

The same bytes, cut into the same 4 MiB pieces, each primed with the 32 KiB
before it and compressed at the program's level (5) on THREADS threads (zlib
lets go of Python's lock while it works), the pieces written in order.

    python3 bench/deflate_floor.py INPUT OUTPUT THREADS
"""
import concurrent.futures
import sys
import zlib

PIECE = 4 << 20
WINDOW = 32 << 10
LEVEL = 5  # As qrl2/xlsx/deflate_pieces.cc deflates.


def deflate(data, start, last):
    end = min(start + PIECE, len(data))
    dictionary = data[max(0, start - WINDOW):start]
    packer = zlib.compressobj(LEVEL, zlib.DEFLATED, -15, zdict=dictionary) if dictionary else \
        zlib.compressobj(LEVEL, zlib.DEFLATED, -15)
    return packer.compress(data[start:end]) + packer.flush(zlib.Z_FINISH if last else
                                                           zlib.Z_SYNC_FLUSH)


def main():
    source, target, threads = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(source, "rb") as f:
        data = memoryview(f.read())
    starts = list(range(0, len(data), PIECE)) or [0]
    with open(target, "wb") as out, \
            concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
        for packed in pool.map(lambda s: deflate(data, s, s == starts[-1]), starts):
            out.write(packed)


if __name__ == "__main__":
    main()
