#!/usr/bin/python3
"""Reads the workbooks of cvt2csv --xlsx back with openpyxl and checks every
cell against the values put into the catalog.

    xlsx_test.py PROGRAM [--wine]

With --wine, PROGRAM is the Windows program and runs under Wine.
"""
import csv
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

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
PLAIN = re.compile(r"-?[0-9]+(\.[0-9]+)?")
# FLOAT texts, the number format of the number cell each becomes, or None
# for a text cell.
FLOATS = [
    (b"8.3", "0.0;-0.0"), (b"7.50", "0.00;-0.00"), (b"0.00001", "0.00000;-0.00000"),
    (b"0.000000000000001", "0.000000000000000;-0.000000000000000"),
    (b"99999999999999.9", "0.0;-0.0"), (b"007", "000;-000"), (b"2001", "General"),
    (b"-0.25", "0.00;-0.00"), (b"0.05", "0.00;-0.00"), (b"-12", "0;-0"), (b"-0.005", "0.000;-0.000"),
    (b"123456789012", "0;-0"), (b"-0", None), (b"1e3", None), (b"8,2", None),
    (b"3.14159265358979323846", None), (b"1234567890123456789", None), (b"", None),
]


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
    # The Windows page's unassigned 0x80-0x9F bytes are their C1 controls;
    # a line break is LF, as spreadsheets keep it.
    text = "".join(bytes([b]).decode("cp1252") if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)
                   else chr(b) for b in value)
    return text.replace("\r\n", "\n").replace("\r", "\n")


def significant(text):
    return len(text.lstrip("-").replace(".", "").lstrip("0"))


def inlined(sheet, shared_strings):
    """The sheet XML with the text of each shared-string cell in the cell itself."""
    items = re.findall(r"<si>(.*?)</si>", shared_strings, re.S)
    return re.sub(r'<c ([^>]*?) t="s"><v>(\d+)</v></c>',
                  lambda m: f'<c {m.group(1)} t="inlineStr"><is>{items[int(m.group(2))]}</is></c>',
                  sheet)

def rewritten(source, target, change):
    """A copy of the workbook `source` at `target` with its first sheet's XML changed by `change`."""
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for item in old.infolist():
            data = old.read(item)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = change(data.decode("utf-8")).encode("utf-8")
            new.writestr(item, data)


class Workbook(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def convert(self, *options, fields=FIELDS, records=RECORDS, name=TABLE_NAME):
        path = os.path.join(self.dir.name, "movies.cvt")
        with open(path, "wb") as f:
            f.write(catalog(fields, records, name))
        command = ([] if not WINE else ["wine"]) + [PROGRAM, "--quiet", "--xlsx", *options,
                                                    "movies.cvt", "movies.xlsx"]
        run = subprocess.run(command, cwd=self.dir.name, capture_output=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        return openpyxl.load_workbook(self.workbook()).active

    def workbook(self):
        return os.path.join(self.dir.name, "movies.xlsx")

    def sheet_xml(self):
        with zipfile.ZipFile(self.workbook()) as z:
            return z.read("xl/worksheets/sheet1.xml").decode("utf-8")

    def check_cell(self, cell, value, is_float, where):
        text = decoded(value)
        # "-0" would show as 0; more than 15 digits lose some.
        negative_zero = text.startswith("-") and significant(text) == 0
        if is_float and PLAIN.fullmatch(text) and significant(text) <= 15 and not negative_zero:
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
        # The filter takes in every record, in the sheet and in its defined name.
        last = f"E{1 + len(RECORDS)}"
        self.assertEqual(sheet.auto_filter.ref, f"A1:{last}")
        with zipfile.ZipFile(self.workbook()) as z:
            names = z.read("xl/workbook.xml").decode()
        self.assertRegex(names, r'_xlnm\._FilterDatabase"[^>]*>[^<]*!\$A\$1:\$E\$' +
                         str(1 + len(RECORDS)) + "<")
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
        for text_cell in (rows[3][1], rows[5][1], rows[5][4]):
            self.assertIsInstance(text_cell, str)
        self.assertEqual(rows[1][3], "007")  # A STRING field stays text, whatever it holds.
        self.assertEqual(rows[4][2], "=1+1")

    def float_sheet(self):
        return self.convert(fields=[("Rating", 1)], records=[[text] for text, _ in FLOATS])

    def test_a_float_is_a_number_whose_format_shows_its_text(self):
        sheet = self.float_sheet()
        formats = set()
        for (text, number_format), (cell,) in zip(FLOATS, sheet.iter_rows(min_row=2)):
            where = text.decode()
            if number_format is None:
                self.assertEqual(cell.value, text.decode() or None, where)
                continue
            self.assertIsInstance(cell.value, (int, float), where)
            self.assertEqual(cell.value, float(text), where)
            self.assertEqual(cell.number_format, number_format, where)
            if number_format != "General":
                formats.add(number_format)
        # One format for each shape, shared by every cell of that shape.
        styles = zipfile.ZipFile(self.workbook()).read("xl/styles.xml").decode()
        self.assertEqual(styles.count("<numFmt "), len(formats))

    def test_every_cell_of_a_record_stands_at_the_top_of_its_row(self):
        sheet = self.convert()
        for row in sheet.iter_rows(min_row=2):
            for cell in row:
                if cell.value is not None:
                    self.assertEqual(cell.alignment.vertical, "top", cell.coordinate)

    def test_properties_name_the_table_and_the_catalog_and_keep_the_bytes_the_same(self):
        path = os.path.join(self.dir.name, "movies.cvt")
        self.convert()
        os.utime(path, (1_600_000_000, 1_600_000_000))
        first = self.workbook_after_a_new_conversion()
        props = openpyxl.load_workbook(self.workbook()).properties
        self.assertEqual(props.title, TABLE_NAME.decode())
        self.assertRegex(props.description or "", r"^Converted from movies\.cvt by cvt2csv \d")
        self.assertNotIn(self.dir.name, props.description)
        self.assertEqual(props.created.timestamp(), 1_600_000_000)
        self.assertEqual(self.workbook_after_a_new_conversion(), first)

    def workbook_after_a_new_conversion(self):
        os.remove(self.workbook())
        command = ([] if not WINE else ["wine"]) + [PROGRAM, "--quiet", "--xlsx", "movies.cvt",
                                                    "movies.xlsx"]
        subprocess.run(command, cwd=self.dir.name, check=True, capture_output=True)
        with open(self.workbook(), "rb") as f:
            return f.read()

    def test_line_breaks_are_line_feeds_and_only_long_or_broken_text_wraps(self):
        sheet = self.convert()
        for row in sheet.iter_rows(min_row=2):
            for cell in row:
                if isinstance(cell.value, str):
                    self.assertNotIn("\r", cell.value)
                    self.assertEqual(bool(cell.alignment.wrap_text), "\n" in cell.value,
                                     cell.coordinate)
        self.assertNotIn("_x000D_", self.sheet_xml().replace("_x005F_x000D_", ""))

    def test_characters_xml_cannot_hold_are_kept_as_escapes_in_a_workbook_that_opens(self):
        # Controls in the table's name, the field names and the values; DEL,
        # which XML holds, stays as it is.
        fields = [("Ti\x01tle", 0), ("Ye\x1far", 1), ("\x7f", 0)]
        records = [[b"a\x01b\x1fc\x7fd", b"1\x01", b"\x01"], [b"<\x02&", b"2001", b"\x7f"]]
        sheet = self.convert(fields=fields, records=records, name=b"Mo\x01vies\x1f\x7f")
        self.assertEqual(sheet.title, "Mo_vies_\x7f")
        props = openpyxl.load_workbook(self.workbook()).properties
        self.assertEqual(props.title, "Mo_x0001_vies_x001F_\x7f")
        self.assertEqual(excel_text(props.title), "Mo\x01vies\x1f\x7f")
        rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual([excel_text(cell) for cell in rows[0]], [name for name, _ in fields])
        for r, (row, record) in enumerate(zip(rows[1:], records), start=1):
            for (name, code), cell, value in zip(fields, row, record):
                self.check_cell(cell, value, code == 1, f"record {r}, {name!r}")

    @unittest.skipIf(WINE, "the code page is the host's")
    def test_noncharacters_that_xml_cannot_hold_are_kept_as_escapes(self):
        # UTF-7 spells U+FFFE and U+FFFF, which no single-byte page holds.
        sheet = self.convert("--charset=UTF-7", fields=[("F+//8-", 0)], records=[[b"a+//4-b"]],
                             name=b"N+//4-")
        self.assertEqual(sheet.title, "N_")
        self.assertEqual(openpyxl.load_workbook(self.workbook()).properties.title, "N_xFFFE_")
        self.assertEqual([excel_text(cell.value) for cell in sheet["A"]], ["F\uffff", "a\ufffeb"])

    @unittest.skipIf(WINE, "Windows refuses such a name")
    def test_the_comment_holds_a_catalog_name_of_any_bytes(self):
        name = b"mo\x01vi\x7fes\xe9.cvt"
        with open(os.path.join(os.fsencode(self.dir.name), name), "wb") as f:
            f.write(catalog(FIELDS, RECORDS))
        subprocess.run([PROGRAM, "--quiet", "--xlsx", name, "movies.xlsx"], cwd=self.dir.name,
                       check=True, capture_output=True)
        props = openpyxl.load_workbook(self.workbook()).properties
        self.assertRegex(props.description, r"^Converted from mo_x0001_vi\x7fes\?\.cvt by cvt2csv ")

    def test_columns_are_as_wide_as_their_content(self):
        fields = [("Id", 0), ("Title", 0), ("Plot", 0), ("Notes", 0), ("Wide", 0)]
        records = [[b"1", b"Metropolis", b"x" * 500, b"short\r\na much longer second line", b""],
                   [b"2", b"M", b"y", b"z", b""]]
        sheet = self.convert(fields=fields, records=records)
        widths = {c: sheet.column_dimensions[c].width for c in "ABCD"}
        self.assertLess(widths["A"], 6)                       # The floor, for "Id" and "1".
        self.assertGreaterEqual(widths["A"], 4)
        # Each as wide as its widest value, with a little room, whatever the
        # rest: the default font's letters are narrower than its digits.
        for column, widest in (("B", len("Metropolis")), ("D", len("a much longer second line"))):
            self.assertGreaterEqual(widths[column], widest * 0.8, column)
            self.assertLess(widths[column], widest + 2, column)
        self.assertLess(widths["C"], 62)                      # The cap, for a plot of 500.
        self.assertTrue(sheet["C2"].alignment.wrap_text)      # Wider than its column.
        self.assertFalse(sheet["C3"].alignment.wrap_text)
        self.assertTrue(sheet["D2"].alignment.wrap_text)
        # 500 x's, 430 digits wide, take 8 lines at 60, 12.8 points each and 3 for the margins.
        self.assertEqual(sheet.row_dimensions[2].height, 105.4)
        self.assertIsNone(sheet.row_dimensions[3].height)

    def test_text_longer_than_the_tallest_row_widens_its_column_up_to_a_page(self):
        words = b"remarkable " * 200 + b"end"  # 40 lines at 60: 31 fit the tallest row.
        sheet = self.convert(fields=[("Title", 0), ("Review", 0)], records=[[b"Ran", words]])
        width = sheet.column_dimensions["B"].width
        self.assertGreater(width, 61)
        self.assertLess(width, 75)
        self.assertLessEqual(sheet.row_dimensions[2].height, 409)
        longest = self.convert(fields=[("Title", 0), ("Review", 0)],
                               records=[[b"Ran", b"remarkable " * 2000]])
        # As wide as a page beside the first column, where the most of it shows.
        self.assertEqual(longest.column_dimensions["B"].width + longest.column_dimensions["A"].width,
                         123 + 2 * 0.7109375)
        self.assertEqual(longest.row_dimensions[2].height, 409)

    def test_wide_characters_count_twice(self):
        # Eight ideographs in Shift-JIS as wide as sixteen digits.
        title = b"\x89\x66\x89\xe6" * 4
        sheet = self.convert("--charset=CP932", fields=[("Title", 0), ("Digits", 0)],
                             records=[[title, b"1234567890123456"]])
        self.assertEqual(sheet["A2"].value, "\u6620\u753b" * 4)
        self.assertEqual(sheet.column_dimensions["A"].width, sheet.column_dimensions["B"].width)

    def test_it_prints_landscape_one_page_wide_with_the_header_on_each_page(self):
        sheet = self.convert()
        self.assertEqual(sheet.page_setup.orientation, "landscape")
        self.assertEqual(sheet.print_title_rows, "$1:$1")
        self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage)
        self.assertIn(sheet.page_setup.fitToWidth, (None, 1))
        self.assertEqual(sheet.page_setup.fitToHeight, 0)
        self.assertIsNone(sheet.print_title_cols)
        self.assertIsNone(sheet.page_setup.paperSize)  # The printer's own paper.
        # A table too wide for a readable page prints across pages, each with
        # the first column beside the header row.
        fields = [(f"Field {i}", 0) for i in range(30)]
        wide = self.convert(fields=fields, records=[[b"x" * 20] * 30])
        self.assertFalse(wide.sheet_properties.pageSetUpPr.fitToPage)
        self.assertEqual(wide.print_title_cols, "$A:$A")
        self.assertEqual(wide.print_title_rows, "$1:$1")

    def test_gridlines_print_and_text_that_reads_as_a_number_raises_no_warning(self):
        sheet = self.convert()
        self.assertTrue(sheet.print_options.gridLines)
        # Year holds "-0" and 19 digits, Code "007" and "+1", Rating "007":
        # text that reads as a number, each column marked with its header;
        # Title and Notes hold none.
        ignored = re.findall(r'<ignoredError sqref="([^"]*)" numberStoredAsText="1"/>',
                             self.sheet_xml())
        self.assertEqual(ignored, ["B1:B7 D1:D7 E1:E7"])
        # A date with a two-digit year may stand in any text cell.
        years = re.findall(r'<ignoredError sqref="([^"]*)" twoDigitTextYear="1"/>',
                           self.sheet_xml())
        self.assertEqual(years, ["A1:E7"])
        # None is marked a number stored as text where no text reads as one.
        plain = self.convert(fields=[("Title", 0)], records=[[b"Ran"]])
        self.assertTrue(plain.print_options.gridLines)
        self.assertNotIn("numberStoredAsText", self.sheet_xml())

    def shown_by(self, program):
        """The FLOAT cells as another spreadsheet program shows them, by its CSV export."""
        self.float_sheet()
        out = os.path.join(self.dir.name, "shown.csv")
        if program == "gnumeric":
            command = ["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O",
                       "format=preserve separator=,", self.workbook(), out]
        else:
            command = ["soffice", "--headless", "--convert-to",
                       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                       "--outdir", self.dir.name, self.workbook()]
            out = os.path.join(self.dir.name, "movies.csv")
        subprocess.run(command, capture_output=True, timeout=300,
                       env=dict(os.environ, HOME=self.dir.name))
        with open(out, encoding="utf-8", newline="") as f:
            shown = [row[0] if row else "" for row in csv.reader(f)][1:]
        # A last row of empty cells is not exported.
        return shown + [""] * (len(FLOATS) - len(shown))

    @unittest.skipUnless(shutil.which("ssconvert"), "Gnumeric is not installed")
    def test_gnumeric_shows_every_float_as_its_text(self):
        self.assertEqual(self.shown_by("gnumeric"), [text.decode() for text, _ in FLOATS])

    @unittest.skipUnless(shutil.which("soffice"), "LibreOffice is not installed")
    def test_libreoffice_shows_every_float_as_its_text(self):
        self.assertEqual(self.shown_by("libreoffice"), [text.decode() for text, _ in FLOATS])

    def cells_by(self, program, workbook):
        """The sheet's cells as a reader takes them: openpyxl's values and
        formats, or another spreadsheet program's CSV export."""
        if program == "openpyxl":
            sheet = openpyxl.load_workbook(workbook).active
            cells = [(c.coordinate, c.value, c.number_format, c.alignment.wrap_text,
                      c.alignment.vertical, c.font.b)
                     for row in sheet.iter_rows() for c in row if c.value is not None]
            heights = {r: d.height for r, d in sheet.row_dimensions.items() if d.height}
            return cells, heights, sheet.max_row, sheet.max_column
        out = os.path.join(self.dir.name, "shown.csv")
        if os.path.exists(out):
            os.remove(out)
        if program == "gnumeric":
            command = ["ssconvert", workbook, out]
        else:
            command = ["soffice", "--headless", "--convert-to",
                       "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", self.dir.name,
                       workbook]
            out = os.path.splitext(workbook)[0] + ".csv"
        subprocess.run(command, capture_output=True, timeout=300,
                       env=dict(os.environ, HOME=self.dir.name))
        with open(out, encoding="utf-8", newline="") as f:
            return f.read()

    def test_every_reader_takes_shared_strings_as_the_text_in_their_cells(self):
        # Fields whose values repeat share them; the rest keep them in
        # their cells. Shared: space at either end, line breaks, escapes.
        records = RECORDS + [[b"x", b"1999", b" lead", b"007", b"7.5"]] * 12 + [
            [b""] * 5, [b"y", b"", b"x", b"", b"_x0041_"]]
        sheet = self.convert(records=records)
        for r, (row, record) in enumerate(zip(sheet.iter_rows(min_row=2, values_only=True),
                                              records), start=1):
            for (name, code), cell, value in zip(FIELDS, row, record):
                self.check_cell(cell, value, code == 1, f"record {r}, {name}")
        with zipfile.ZipFile(self.workbook()) as z:
            shared = z.read("xl/sharedStrings.xml").decode("utf-8")
        self.assertIn('<si><t xml:space="preserve"> lead</t></si>', shared)
        self.assertIn(' t="s">', self.sheet_xml())
        self.assertIn(' t="inlineStr">', self.sheet_xml())
        inline = os.path.join(self.dir.name, "inline.xlsx")
        rewritten(self.workbook(), inline, lambda xml: inlined(xml, shared))
        programs = ["openpyxl"] + [name for name, tool in (("gnumeric", "ssconvert"),
                                                           ("libreoffice", "soffice"))
                                   if shutil.which(tool)]
        for program in programs:
            cells = self.cells_by(program, self.workbook())
            self.assertTrue(cells, program)
            self.assertEqual(cells, self.cells_by(program, inline), program)

    def test_without_a_header_the_records_start_at_once(self):
        sheet = self.convert("--no-header")
        self.assertIsNone(sheet.freeze_panes)
        self.assertEqual(sheet.cell(1, 1).value, "Am\u00e9lie")
        self.assertEqual(sheet.max_row, len(RECORDS))

    def test_a_rescues_records_set_aside_have_a_worksheet_of_their_own(self):
        # "M" and "Solaris" stand beside a record whose length cannot be:
        # whole, but vouched for on one side alone.
        # The genre repeats, so the catalog's sheet shares its text.
        titles = [b"Metropolis", b"Nosferatu", b"M", None, b"Solaris", b"Stalker", b"Ran"]
        records = [[t, b"Drama"] if t else [b"x" * 3, b"Drama"] for t in titles]
        data = bytearray(catalog([("Title", 0), ("Genre", 0)], records, b"Movies"))
        bad = data.index(b"xxx") - 4
        data[bad:bad + 4] = struct.pack("<i", -9)
        with open(os.path.join(self.dir.name, "damaged.cvt"), "wb") as f:
            f.write(data)
        command = ([] if not WINE else ["wine"]) + [PROGRAM, "--quiet", "--recover", "--xlsx",
                                                    "damaged.cvt", "movies.xlsx"]
        run = subprocess.run(command, cwd=self.dir.name, capture_output=True)
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        book = openpyxl.load_workbook(self.workbook())
        self.assertEqual(book.sheetnames, ["Movies", "Movies (unsure)"])
        rows = {name: list(book[name].iter_rows(values_only=True)) for name in book.sheetnames}
        self.assertEqual(rows["Movies"], [("Title", "Genre")] + [
            (t, "Drama") for t in ("Metropolis", "Nosferatu", "Stalker", "Ran")])
        self.assertEqual(rows["Movies (unsure)"],
                         [("Title", "Genre"), ("M", "Drama"), ("Solaris", "Drama")])
        with zipfile.ZipFile(self.workbook()) as z:
            self.assertIn("xl/sharedStrings.xml", z.namelist())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
