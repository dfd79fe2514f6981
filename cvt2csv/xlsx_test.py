#!/usr/bin/python3
"""Reads the workbooks of cvt2csv --xlsx back with openpyxl and checks every
cell against the values put into the catalog.

    xlsx_test.py PROGRAM [--wine]

With --wine, PROGRAM is the Windows program and runs under Wine.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

import openpyxl

PROGRAM = sys.argv[1]
WINE = "--wine" in sys.argv[2:]

FIELDS = [("Title", 0), ("Year", 1), ("Notes", 0), ("Code", 0), ("Rating", 1)]
# Values as the catalog holds them, in CP1252.
RECORDS = [
    [b"Am\xe9lie", b"2001", b"French audio\r\nEnglish subtitles", b"007", b"7.5"],
    [b"a;b", b"1.10", b"lone\rCR", b"1/2", b"-0.25"],
    [b'say "hi"', b"1234567890123456789", b"lone\nLF", b"Jan 5", b"0"],
    [b"tab\there", b"", b"=1+1", b"_x000D_", b"007"],
    [b"", b"-0", b"\x80 and \x81", b"+1", b"1e5"],
    [b"_x0041_x0042_", b"12", b"two\r\n\r\nbreaks", b"1234567890123456789", b"3.14159"],
]
TABLE_NAME = b"Films: [best]?"
PLAIN = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?")


def string(data):
    return struct.pack("<i", len(data)) + data


def catalog(fields, records, name=TABLE_NAME):
    head = b"QRL\0\0\x01" + struct.pack("<HHHiH", 1, 0, 0, 0, 0)
    parts = [head, string(name), struct.pack("<ii", len(fields), len(records))]
    parts += [bytes([code]) + string(field.encode("cp1252")) for field, code in fields]
    for record in records:
        parts.append(struct.pack("<i", 0))
        parts += [string(value) for value in record]
    return b"".join(parts)


def excel_text(text):
    """A cell's text as a spreadsheet shows it, its _xHHHH_ escapes undone."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def decoded(value):
    # The Windows page's unassigned 0x80-0x9F bytes are their C1 controls.
    return "".join(bytes([b]).decode("cp1252") if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)
                   else chr(b) for b in value)


class Workbook(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def convert(self, *options):
        path = os.path.join(self.dir.name, "movies.cvt")
        with open(path, "wb") as f:
            f.write(catalog(FIELDS, RECORDS))
        command = ([] if not WINE else ["wine"]) + [PROGRAM, "--quiet", "--xlsx", *options,
                                                    "movies.cvt", "movies.xlsx"]
        run = subprocess.run(command, cwd=self.dir.name, capture_output=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        return openpyxl.load_workbook(os.path.join(self.dir.name, "movies.xlsx")).active

    def check_cell(self, cell, value, is_float, where):
        text = decoded(value)
        # "-0" would show as 0; more than 15 digits lose some.
        if is_float and PLAIN.fullmatch(text) and text != "-0" and len(text.strip("-.0")) <= 15:
            self.assertIsInstance(cell, (int, float), where)
            self.assertEqual(cell, float(text), where)
        elif text == "":
            self.assertIsNone(cell, where)
        else:
            self.assertIsInstance(cell, str, where)
            self.assertEqual(excel_text(cell), text, where)

    def test_every_cell_holds_its_value_exactly(self):
        sheet = self.convert()
        self.assertEqual(sheet.title, "Films_ _best__")
        self.assertEqual(sheet.freeze_panes, "A2")
        self.assertEqual(sheet.auto_filter.ref, "A1:E1")
        rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(list(rows[0]), [name for name, _ in FIELDS])
        self.assertTrue(all(cell.font.b for cell in sheet[1]))
        self.assertEqual(len(rows), 1 + len(RECORDS))
        for r, (row, record) in enumerate(zip(rows[1:], RECORDS), start=1):
            for (name, code), cell, value in zip(FIELDS, row, record):
                self.check_cell(cell, value, code == 1, f"record {r}, {name}")

    def test_numbers_only_where_they_read_as_the_same_text(self):
        rows = list(self.convert().iter_rows(values_only=True))
        self.assertEqual(rows[1][1], 2001)
        self.assertEqual(rows[2][4], -0.25)
        for text_cell in (rows[2][1], rows[3][1], rows[5][1], rows[4][4], rows[5][4]):
            self.assertIsInstance(text_cell, str)
        self.assertEqual(rows[1][3], "007")  # A STRING field stays text, whatever it holds.
        self.assertEqual(rows[4][2], "=1+1")

    def test_without_a_header_the_records_start_at_once(self):
        sheet = self.convert("--no-header")
        self.assertIsNone(sheet.freeze_panes)
        self.assertEqual(sheet.cell(1, 1).value, "Am\u00e9lie")
        self.assertEqual(sheet.max_row, len(RECORDS))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
