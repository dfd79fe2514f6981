#!/usr/bin/env python3
"""Reads cvt2csv's output back with real clients: Python's csv module and sqlite3.

    clients_test.py CVT2CSV MAKE_SAMPLE_CATALOG

Every name and value of the sample catalog must come back exactly, and a
database's numbers answer queries as the catalog's values do.
"""
import csv
import json
import os
import random
import re
import shutil
import sqlite3
import statistics
import struct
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

    def write_catalog(self, name, fields, records):
        """A little-endian catalog of one table; fields are (name, is_float)."""
        def string(text):
            data = text.encode("cp1252")
            return struct.pack("<I", len(data)) + data
        out = b"QRL\0\0\x01" + struct.pack("<H", 1) + b"\0\0" + struct.pack("<H", 0) + b"\0" * 6
        out += string("Movies") + struct.pack("<II", len(fields), len(records))
        for field, is_float in fields:
            out += bytes([1 if is_float else 0]) + string(field)
        for record in records:
            out += b"\0" * 4 + b"".join(string(v) for v in record)
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(out)
        return path

    def test_sqlite_answers_queries_as_the_catalogs_numbers_do(self):
        rng = random.Random(42)
        ratings = []
        for i in range(200):
            kind = i % 7
            if kind == 0:
                ratings.append(f"{rng.randint(0, 9)}.{rng.randint(0, 9)}0")  # As 4.90.
            elif kind == 1:
                ratings.append("")
            elif kind == 2:
                ratings.append(str(rng.randint(0, 10)))
            else:
                ratings.append(f"{rng.randint(0, 9)}.{rng.randint(0, 9)}")
        records = [[f"Film {i}", r, r.replace(".", ",")] for i, r in enumerate(ratings)]
        cvt = self.write_catalog("ratings.cvt", [("Title", False), ("Rating", True),
                                                 ("Note", True)], records)
        db = os.path.join(self.dir, "ratings.db")
        subprocess.run([CVT2CSV, "--quiet", "--sqlite", cvt, db], check=True)
        numbers = [float(r) for r in ratings if r]
        with sqlite3.connect(db) as connection:
            for column in ("Rating", "Note"):  # A point and a comma column alike.
                query = connection.execute
                self.assertEqual(query(f"SELECT count(*) FROM Movies WHERE {column} > 9")
                                 .fetchone()[0], sum(1 for n in numbers if n > 9))
                ordered = [row[0] for row in query(
                    f"SELECT {column} FROM Movies WHERE {column} IS NOT NULL "
                    f"ORDER BY {column} DESC")]
                self.assertEqual(ordered, sorted(numbers, reverse=True))
                self.assertAlmostEqual(query(f"SELECT avg({column}) FROM Movies").fetchone()[0],
                                       statistics.mean(numbers))
                # What pandas' read_sql hands its mean: every value a number or None.
                values = [row[0] for row in query(f"SELECT {column} FROM Movies ORDER BY rowid")]
                self.assertEqual(values, [float(r) if r else None for r in ratings])
            self.assertEqual(connection.execute(
                "SELECT Name, SqlType, Decimal FROM cvt2csv_fields WHERE Type = 'FLOAT' "
                "ORDER BY Number").fetchall(), [("Rating", "REAL", "."), ("Note", "REAL", ",")])


if __name__ == "__main__":
    CVT2CSV, MAKE_SAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
