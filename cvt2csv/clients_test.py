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

    def write_catalog(self, name, fields, records):
        """A catalog of byte strings, as the catalogs' application writes one."""
        def string(data):
            return struct.pack("<I", len(data)) + data
        data = b"QRL\0\0\x01" + struct.pack("<H", 1) + b"\0\0" + b"\0\0" + b"\0" * 6
        data += string(name) + struct.pack("<II", len(fields), len(records))
        data += b"".join(b"\x00" + string(f) for f in fields)
        for record in records:
            data += b"\0\0\0\0" + b"".join(string(v) for v in record)
        path = os.path.join(self.dir, "page.cvt")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_each_page_is_found_and_the_csv_reads_back_in_utf8(self):
        # (page the bytes are in, --charset or None, table, titles, --info line, not sure)
        cases = [
            ("cp1251", None, "Фильмы", ["Брат", "Сталкер", "Андрей Рублёв", "Солярис", "Зеркало"],
             "CP1251 (found from the text)", False),
            ("cp1250", None, "Filmy", ["Popiół i diament", "Człowiek z żelaza", "Ziemia obiecana",
                                       "Krótki film o zabijaniu", "Rejs"],
             "CP1250 (found from the text)", False),
            ("cp1253", None, "Ταινίες", ["Το βλέμμα του Οδυσσέα", "Ο θίασος", "Μια αιωνιότητα",
                                         "Ζορμπάς"], "CP1253 (found from the text)", False),
            ("cp1254", None, "Filmler", ["Kış Uykusu", "Uzak", "Bir Zamanlar Anadolu'da",
                                         "Ahlat Ağacı", "Yol"], "CP1254 (found from the text)",
             False),
            ("cp932", None, "映画", ["七人の侍", "東京物語", "羅生門", "生きる", "用心棒"],
             "CP932 (found from the text)", False),
            # Mostly ASCII, with a few accented names: CP1252.
            ("cp1252", None, "Films", ["Metropolis", "Amélie", "La Dolce Vita", "Les Misérables",
                                       "Fitzcarraldo", "Das Boot"],
             "CP1252 (found from the text)", False),
            ("ascii", None, "Films", ["Metropolis", "Brazil"], "CP1252 (any: the text is ASCII)",
             False),
            ("utf-8", None, "Films", ["Amélie", "Брат"], "UTF-8 (found from the text)", False),
            # Too short to tell: read as CP1252, and said so.
            ("cp1252", None, "Films", ["Café"], "CP1252 (found from the text)", True),
            # A page named is taken whatever the text looks like.
            ("cp1257", "CP1257", "Films", ["Amélie"], "CP1257 (named)", False),
        ]
        for page, named, table, titles, line, unsure in cases:
            with self.subTest(page=page, titles=titles[0]):
                path = self.write_catalog(table.encode(page), [b"Title"],
                                          [[t.encode(page)] for t in titles])
                charset = ["--charset=" + named] if named else []
                info = subprocess.run([CVT2CSV, "--info", *charset, path], capture_output=True,
                                      check=True)
                self.assertIn("Code page: " + line, info.stdout.decode("utf-8").splitlines())
                self.assertEqual(b"which it did not plainly show" in info.stderr, unsure)
                out = os.path.join(self.dir, "page.csv")
                done = subprocess.run([CVT2CSV, "--csv", *charset, path, out],
                                      capture_output=True, check=True)
                self.assertEqual(b"which it did not plainly show" in done.stdout + done.stderr, unsure)
                with open(out, newline="", encoding="utf-8") as f:
                    rows = list(csv.reader(f))
                expected = [t.encode(page).decode(named or page) for t in titles]
                self.assertEqual(rows, [["Title"]] + [[t] for t in expected])

    def test_charset_bytes_keeps_the_catalogs_bytes(self):
        path = self.write_catalog(b"Films", [b"Title"], [["Брат".encode("cp1251")]])
        out = os.path.join(self.dir, "page.csv")
        subprocess.run([CVT2CSV, "--quiet", "--csv", "--charset=bytes", path, out], check=True)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"Title\r\n" + "Брат".encode("cp1251") + b"\r\n")
        refused = subprocess.run([CVT2CSV, "--csv", "--bom", "--charset=bytes", path, out],
                                 capture_output=True)
        self.assertEqual(refused.returncode, 2)

    def test_csv_module_reads_the_default_dialect(self):
        out = self.convert()
        with open(out, newline="", encoding="cp1252") as f:
            rows = list(csv.reader(f, delimiter=";", escapechar="\\", quoting=csv.QUOTE_NONE))
        # The csv module gives the line-break mark back as the letter n.
        expected = [[re.sub(r"\r\n|\r|\n", "n", v) for v in row] for row in self.table]
        self.assertEqual(rows, expected)

    def write_typed_catalog(self, name, fields, records):
        """A little-endian catalog of one table in CP1252; fields are (name, is_float)."""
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
        cvt = self.write_typed_catalog("ratings.cvt", [("Title", False), ("Rating", True),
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
