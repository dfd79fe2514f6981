#!/usr/bin/env python3
"""Reads cvt2csv's output back with real clients: Python's csv module and sqlite3.

    clients_test.py CVT2CSV MAKE_SAMPLE_CATALOG

Every name and value of the sample catalog must come back exactly.
"""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CVT2CSV = MAKE_SAMPLE = None


class Clients(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="cvt2csv_clients_")
        self.cvt = os.path.join(self.dir, "catalog.cvt")
        values = os.path.join(self.dir, "values.txt")
        subprocess.run([MAKE_SAMPLE, self.cvt, values], check=True)
        with open(values, encoding="ascii") as f:
            self.table = [[bytes.fromhex(h).decode("cp1252") for h in line.rstrip("\n").split(",")]
                          for line in f]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def convert(self, *options, output="out.csv"):
        out = os.path.join(self.dir, output)
        subprocess.run([CVT2CSV, "--quiet", *options, self.cvt, out], check=True)
        return out

    def test_csv_module_reads_the_spreadsheet_dialect_exactly(self):
        out = self.convert("--csv", "--charset=CP1252")
        with open(out, newline="", encoding="utf-8") as f:
            self.assertEqual(list(csv.reader(f)), self.table)

    def test_sqlite_imports_the_spreadsheet_dialect_exactly(self):
        if shutil.which("sqlite3") is None:
            self.skipTest("sqlite3 is not installed")
        out = self.convert("--csv", "--charset=CP1252")
        db = os.path.join(self.dir, "catalog.sqlite")
        subprocess.run(["sqlite3", db, ".import --csv " + out + " movies"], check=True)
        dump = subprocess.run(["sqlite3", "-json", db, "SELECT * FROM movies"], check=True,
                              capture_output=True).stdout
        rows = json.loads(dump.decode("utf-8"))
        self.assertEqual(list(rows[0].keys()), self.table[0])
        self.assertEqual([list(row.values()) for row in rows], self.table[1:])

    def test_csv_module_reads_the_default_dialect(self):
        out = self.convert()
        with open(out, newline="", encoding="cp1252") as f:
            rows = list(csv.reader(f, delimiter=";", escapechar="\\", quoting=csv.QUOTE_NONE))
        # The csv module gives the line-break mark back as the letter n.
        expected = [[re.sub(r"\r\n|\r|\n", "n", v) for v in row] for row in self.table]
        self.assertEqual(rows, expected)


if __name__ == "__main__":
    CVT2CSV, MAKE_SAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
