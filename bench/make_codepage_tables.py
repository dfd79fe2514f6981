#!/usr/bin/python3
"""Writes util/code_page_tables.cc, the letter-sequence tables the code
page of a catalog is found by, from the training text of codepage_sources.

    /usr/bin/python3 bench/make_codepage_tables.py util/code_page_tables.cc

Needs Debian's hunspell-* lists and manpages-ja, manpages-zh (see
codepage_sources.PAGES). A single-byte page gets the cost of each symbol
after each other: the page's 40 most frequent bytes beyond ASCII are
symbols of their own, the rest one symbol, each ASCII letter (of either case) one
and any other ASCII one. A double-byte page gets the cost of its 1500 most frequent
characters and one cost for any other. Costs are -log2 of a probability in
eighths of a bit. The steps weighed are those from a byte beyond ASCII, and
into one given that one comes, so that a page whose texts are mostly ASCII
is not outweighed by one whose texts are dense with other letters.
"""

import collections
import math
import sys

import codepage_sources as sources

OWN = 40  # Bytes beyond ASCII with a symbol of their own.
OTHER = 27  # After the boundary and the 26 ASCII letters.
SYMBOLS = OTHER + 1 + OWN
CHARACTERS = 1500
SINGLE = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
DOUBLE = [932, 936, 949, 950]
# Pairs each double-byte page may form: (lead ranges, trail ranges).
VALID = {
    932: ([(0x81, 0x9F), (0xE0, 0xFC)], [(0x40, 0x7E), (0x80, 0xFC)]),
    936: ([(0x81, 0xFE)], [(0x40, 0x7E), (0x80, 0xFE)]),
    949: ([(0x81, 0xFE)], [(0x41, 0x5A), (0x61, 0x7A), (0x81, 0xFE)]),
    950: ([(0x81, 0xFE)], [(0x40, 0x7E), (0xA1, 0xFE)]),
}


def cost(p):
    return max(0, min(255, round(-math.log2(p) * 8)))


def single_table(page):
    # Each language of the page weighs the same, however long its lists: the
    # page's model is not that of its largest language.
    by_language = []
    for source, _ in sources.PAGES[page]:
        data = []
        for line in sources.training_texts(page, source):
            b = sources.encode(line, page)
            if b is not None:
                data.append(b)
        by_language.append(data)
    counts = collections.Counter()
    for data in by_language:
        mine = collections.Counter(x for b in data for x in b if x >= 0x80)
        total = sum(mine.values()) or 1
        for x, n in mine.items():
            counts[x] += n / total
    own = [x for x, _ in counts.most_common(OWN)]
    symbol = {}
    for x in range(0x80, 0x100):
        defined = sources.decode(bytes([x]), page) is not None
        symbol[x] = (OTHER + 1 + own.index(x)) if x in own else (OTHER if defined else 0xFF)
    others = sum(1 for x in range(0x80, 0x100) if symbol[x] == OTHER)

    def sym(x):
        if x < 0x80:
            c = chr(x).lower()
            return 1 + ord(c) - ord("a") if "a" <= c <= "z" else 0
        return symbol[x] if symbol[x] != 0xFF else OTHER

    pairs = collections.Counter()
    for data in by_language:
        mine = collections.Counter()
        for b in data:
            seq = [0] + [sym(x) for x in b] + [0]
            for a, c in zip(seq, seq[1:]):
                mine[a, c] += 1
        weighed = sum(n for (a, c), n in mine.items() if a >= OTHER or c >= OTHER) or 1
        for key, n in mine.items():
            pairs[key] += n * 1e6 / weighed
    table = []
    for a in range(SYMBOLS):
        # After ASCII, which byte beyond ASCII follows, given that one does.
        first = OTHER if a < OTHER else 0
        row_total = sum(pairs[a, c] for c in range(first, SYMBOLS)) + 0.5 * (SYMBOLS - first)
        table.append([0] * first + [cost((pairs[a, c] + 0.5) / row_total)
                                    for c in range(first, SYMBOLS)])
    unicode_of = []
    for x in range(0x80, 0x100):
        d = sources.decode(bytes([x]), page)
        unicode_of.append(ord(d) if d and len(d) == 1 else 0)
    other_cost = cost(1 / max(1, others))
    return [symbol[x] for x in range(0x80, 0x100)], other_cost, unicode_of, table


def valid_pairs(page):
    leads, trails = VALID[page]
    n_lead = sum(b - a + 1 for a, b in leads)
    n_trail = sum(b - a + 1 for a, b in trails)
    return n_lead * n_trail


def double_table(page):
    counts = collections.Counter()
    steps = collections.Counter()
    for line in sources.training_texts(page):
        before = 0
        for ch in line:
            if ord(ch) < 0x80:
                symbol = 1 if ch.isalpha() else 0
            else:
                try:
                    b = ch.encode("cp%d" % page)
                except UnicodeEncodeError:
                    continue
                counts[int.from_bytes(b, "big")] += 1
                symbol = 2
            steps[before, symbol] += 1
            before = symbol
        steps[before, 0] += 1
    step_costs = []
    for a in range(3):
        row = sum(steps[a, c] for c in range(3)) + 1.5
        step_costs.append([cost((steps[a, c] + 0.5) / row) for c in range(3)])
    total = sum(counts.values())
    top = counts.most_common(CHARACTERS)
    rest = (total - sum(n for _, n in top)) + 0.05 * total
    whole = total + 0.05 * total
    # Any other character by its lead byte: Korean's syllables and Chinese's
    # characters begin with different bytes.
    leads, trails = VALID[page]
    n_trail = sum(b - a + 1 for a, b in trails)
    top_codes = set(code for code, _ in top)
    other = []
    for lead in range(0x80, 0x100):
        if not any(a <= lead <= b for a, b in leads):
            other.append(255)
            continue
        n = sum(c for code, c in counts.items() if code >> 8 == lead and code not in top_codes)
        free = max(1, n_trail - sum(1 for code in top_codes if code >> 8 == lead))
        n_leads = sum(b - a + 1 for a, b in leads)
        other.append(cost((n + 0.05 * total / n_leads) / whole / free))
    entries = sorted((code, cost(n / whole)) for code, n in top)
    return entries, other, step_costs


def main():
    out = open(sys.argv[1], "w", encoding="utf-8")
    w = out.write
    w("// Generated by bench/make_codepage_tables.py from Debian's hunspell word lists\n")
    w("// and manual pages (manpages-ja, manpages-zh). Do not edit.\n")
    w('#include "util/code_page_tables.h"\n\nnamespace util {\n\n')
    for page in DOUBLE:
        entries, other, steps = double_table(page)
        w("static const uint16_t kCharacters%d[] = {\n" % page)
        for i in range(0, len(entries), 12):
            w("    " + ", ".join("0x%04X" % c for c, _ in entries[i:i + 12]) + ",\n")
        w("};\nstatic const uint8_t kCharacterCosts%d[] = {\n" % page)
        for i in range(0, len(entries), 20):
            w("    " + ", ".join(str(v) for _, v in entries[i:i + 20]) + ",\n")
        w("};\n")
        globals()["other%d" % page] = (other, len(entries), steps)
    w("\nconst TDoubleBytePage kDoubleBytePages[kDoubleBytePageCount] = {\n")
    for page in DOUBLE:
        other, n, steps = globals()["other%d" % page]
        w("    {%d, kCharacters%d, kCharacterCosts%d, %d, {%s}, {%s}},\n" % (
            page, page, page, n, ", ".join(map(str, other)),
            ", ".join("{" + ", ".join(map(str, row)) + "}" for row in steps)))
    w("};\n\nconst TSingleBytePage kSingleBytePages[kSingleBytePageCount] = {\n")
    for page in SINGLE:
        symbols, other_cost, unicode_of, table = single_table(page)
        w("    {%d,\n     {" % page)
        w(", ".join(str(s) for s in symbols))
        w("},\n     %d,\n     {" % other_cost)
        w(", ".join("0x%04X" % u for u in unicode_of))
        w("},\n     {\n")
        for row in table:
            w("         {" + ", ".join(str(v) for v in row) + "},\n")
        w("     }},\n")
        print(page, "done", file=sys.stderr)
    w("};\n\n}  // namespace util\n")


if __name__ == "__main__":
    main()
