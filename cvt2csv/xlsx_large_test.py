#!/usr/bin/python3
"""Converts a catalog whose worksheet passes 4 GiB with cvt2csv --xlsx and
reads the workbook back with Python's zipfile: the sheet's entry in the
zip's large-file form, every byte of it inflating to its CRC.

    xlsx_large_test.py PROGRAM

The catalog takes 640 MB on disk and the conversion 950 MB of memory at
its peak; on 15 processors the sheet of 4.47 GB took 6.3 s to convert and
3.4 s to read back here. It runs only with
CVT2CSV_LARGE_TESTS=1 in the environment, and otherwise exits 77, which
ctest reports as skipped.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

SKIPPED = 77
# Values of a cell's most characters, nearly all control characters, each
# of which the sheet holds as a 7-byte escape: 229 KB of XML a cell.
CELL = 32767
FIELDS = 3
RECORDS = 6500
SHEET = "xl/worksheets/sheet1.xml"


def string(data):
    return struct.pack("<i", len(data)) + data


def prefix(record, field):
    return b"%07d-%d" % (record, field)


def value(record, field):
    """A value of its own for each cell, so that no text is shared."""
    return prefix(record, field) + b"\x01" * (CELL - len(prefix(record, field)))


def write_catalog(path):
    with open(path, "wb") as out:
        out.write(b"QRL\0\0\x01" + struct.pack("<HHHiH", 1, 0, 0, 0, 0) + string(b"Large"))
        out.write(struct.pack("<ii", FIELDS, RECORDS))
        for j in range(FIELDS):
            out.write(b"\0" + string(b"Memo %d" % j))
        for r in range(RECORDS):
            out.write(struct.pack("<i", 0) + b"".join(string(value(r, j)) for j in range(FIELDS)))


def main():
    if os.environ.get("CVT2CSV_LARGE_TESTS") != "1":
        print("set CVT2CSV_LARGE_TESTS=1 to run the test of a worksheet past 4 GiB")
        return SKIPPED
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        catalog = os.path.join(folder, "large.cvt")
        workbook = os.path.join(folder, "large.xlsx")
        write_catalog(catalog)
        start = time.monotonic()
        # The program reads the workbook back before it gives it its name.
        subprocess.run([program, "--quiet", "--xlsx", catalog, workbook], check=True)
        converted = time.monotonic() - start
        os.remove(catalog)
        with zipfile.ZipFile(workbook) as z:
            info = z.getinfo(SHEET)
            assert info.file_size > 1 << 32, info.file_size
            # The central directory's large-file field, which zipfile read
            # the sizes from.
            assert struct.unpack("<H", info.extra[:2])[0] == 1, info.extra[:4]
            rows, size, tail = 0, 0, b""
            with z.open(SHEET) as sheet:  # Checks the CRC at the end.
                while piece := sheet.read(1 << 24):
                    # A row's tag cut between pieces is counted once, with the
                    # previous piece's last bytes.
                    rows += (tail[-4:] + piece).count(b"<row ")
                    size += len(piece)
                    tail = (tail + piece)[-(1 << 20):]
            assert size == info.file_size
            assert rows == RECORDS + 1, rows
            assert tail.endswith(b"</worksheet>"), tail[-40:]
            assert prefix(RECORDS - 1, FIELDS - 1) + b"_x0001_" in tail
            for other in z.infolist():
                if other.filename != SHEET:
                    z.read(other)  # Checks its CRC.
        print(f"a sheet of {size / 1e9:.2f} GB converted in {converted:.1f} s and read back in "
              f"{time.monotonic() - start - converted:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
