#!/usr/bin/python3
"""Makes catalogs of 5 to 100 records in each language's Windows page from
the gettext messages installed packages ship (a source the code-page tables
never saw), and tells how often cvt2csv, and Debian's detectors, name a
page that gives back the original text.

    /usr/bin/python3 bench/codepage_corpus.py build/cvt2csv [--per-locale N] [--others]

--others also runs uchardet, Python's chardet and charset-normalizer and
ICU's detector (apt-get install uchardet python3-chardet
python3-charset-normalizer python3-icu) on the same bytes, the catalog's
texts one to a line.
"""

import collections
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codepage_sources as sources  # noqa: E402


def string(data):
    return struct.pack("<I", len(data)) + data


def catalog(name, fields, records):
    head = b"QRL\0\0\x01" + struct.pack("<H", 1) + b"\0\0" + struct.pack("<H", 0) + b"\0" * 6
    body = string(name) + struct.pack("<II", len(fields), len(records))
    body += b"".join(b"\x00" + string(f) for f in fields)
    body += b"".join(b"\0\0\0\0" + b"".join(string(v) for v in r) for r in records)
    return head + body


def make_catalogs(page, locale, count, rng):
    strings = [s for s in sources.test_strings(locale) if sources.encode(s, page) is not None]
    if len(strings) < 30:
        return []
    out = []
    for _ in range(count):
        n = rng.choice([5, 8, 12, 20, 35, 60, 100])
        texts = [rng.choice(strings) for _ in range(2 * n + 1)]
        records = []
        for k in range(n):
            # A title, a name (ASCII sometimes), a note, a year.
            records.append([texts[2 * k], texts[2 * k + 1] if k % 3 else "Anna Berg",
                            texts[2 * k + 2][:30] if k % 2 else "", str(1950 + k)])
        out.append((texts[0][:20], ["Title", "Name", "Note", "Year"], records))
    return out


def reads_back(data_texts, page):
    """Whether every text reads back in `page` as it was written."""
    for original, data in data_texts:
        if page == 65001:
            try:
                back = data.decode("utf-8")
            except UnicodeDecodeError:
                return False
        else:
            back = sources.decode(data, page)
        import unicodedata

        if back is None or back != sources.written(original, page):
            return False
    return True


def page_number(name):
    if not name:
        return 0
    n = name.upper().replace("WINDOWS-", "CP").replace("_", "-")
    if n in ("UTF-8", "UTF8", "ASCII", "UTF-8-SIG"):
        return 65001
    aliases = {"SHIFT-JIS": 932, "SHIFT_JIS": 932, "CP932": 932, "GB2312": 936, "GBK": 936,
               "GB18030": 936, "EUC-KR": 949, "CP949": 949, "UHC": 949, "BIG5": 950,
               "TIS-620": 874, "ISO-8859-11": 874, "WINDOWS-874": 874, "CP874": 874}
    if n in aliases:
        return aliases[n]
    if n.startswith("CP") and n[2:].isdigit():
        return int(n[2:])
    return -1  # A page that is no candidate: ISO 8859, KOI8, MAC...


def detect_others(blob):
    found = {}
    try:
        r = subprocess.run(["uchardet"], input=blob, capture_output=True)
        found["uchardet"] = r.stdout.decode().strip()
    except FileNotFoundError:
        pass
    try:
        import chardet

        found["chardet"] = chardet.detect(blob)["encoding"] or ""
    except ImportError:
        pass
    try:
        import icu

        found["ICU"] = icu.CharsetDetector(blob).detect().getName()
    except ImportError:
        pass
    try:
        import charset_normalizer

        best = charset_normalizer.from_bytes(blob).best()
        found["charset-normalizer"] = best.encoding if best else ""
    except ImportError:
        pass
    return found


def reads_back_named(texts, name):
    """Whether Python reads every text back through the encoding `name`."""
    import unicodedata

    for original, data in texts:
        try:
            back = data.decode(name)
        except (UnicodeDecodeError, LookupError, TypeError):
            return False
        if unicodedata.normalize("NFC", back) != unicodedata.normalize("NFC", original):
            return False
    return True


def main():
    program = sys.argv[1]
    per_locale = 20
    if "--per-locale" in sys.argv:
        per_locale = int(sys.argv[sys.argv.index("--per-locale") + 1])
    others = "--others" in sys.argv
    rng = random.Random(41)
    right = collections.Counter()
    total = collections.Counter()
    other_right = collections.defaultdict(collections.Counter)
    western_changed = 0
    unsure_count = collections.Counter()
    sure_wrong = 0
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        for page, locale in sources.locales():
            for name, fields, records in make_catalogs(page, locale, per_locale, rng):
                texts = [(name, sources.encode(name, page))]
                texts += [(v, sources.encode(v, page)) for r in records for v in r]
                data = catalog(texts[0][1], [f.encode() for f in fields],
                               [[sources.encode(v, page) for v in r] for r in records])
                path = os.path.join(folder, "c.cvt")
                with open(path, "wb") as f:
                    f.write(data)
                r = subprocess.run([program, "--info", path], capture_output=True)
                unsure = b"which it did not plainly show" in r.stderr
                line = [x for x in r.stdout.decode("utf-8", "replace").splitlines()
                        if x.startswith("Code page: ")]
                chosen = page_number(line[0].split()[2]) if line else 0
                total[page] += 1
                ok = chosen > 0 and reads_back(texts, chosen)
                right[page] += ok
                unsure_count[page] += unsure
                sure_wrong += not ok and not unsure
                if not ok:
                    wrong.append((page, locale, chosen, len(records)))
                    if page == 1252:
                        western_changed += 1
                if others:
                    blob = b"\n".join(d for _, d in texts)
                    for detector, found in detect_others(blob).items():
                        n = page_number(found)
                        good = (n > 0 and reads_back(texts, n)) or (
                            n == -1 and reads_back_named(texts, found.lower()))
                        other_right[detector][page] += good
    detectors = ["cvt2csv"] + sorted(other_right)
    print("| Page | Catalogs | " + " | ".join(detectors) + " |")
    print("|---|---|" + "---|" * len(detectors))
    for page in sorted(total):
        cells = ["%.0f%%" % (100 * right[page] / total[page])]
        cells += ["%.0f%%" % (100 * other_right[d][page] / total[page]) for d in detectors[1:]]
        print("| %d | %d | %s |" % (page, total[page], " | ".join(cells)))
    n = sum(total.values())
    cells = ["%.1f%%" % (100 * sum(right.values()) / n)]
    cells += ["%.1f%%" % (100 * sum(other_right[d].values()) / n) for d in detectors[1:]]
    print("| all | %d | %s |" % (n, " | ".join(cells)))
    print("CP1252 catalogs read as a page that changes their text: %d" % western_changed)
    print("Told not sure: %d of %d; wrong and not told: %d" % (
        sum(unsure_count.values()), n, sure_wrong))
    for w in wrong[:40]:
        print("wrong:", w, file=sys.stderr)


if __name__ == "__main__":
    main()
