#!/usr/bin/env python3
"""Damages catalogs as disks do and checks every row that --recover writes.

Catalogs of several layouts (1, 2, 10 and 40 fields, long notes, every value
of one length), in both byte orders, are written here, their rows kept. Each
kind of damage in KINDS is put on copies of them: on a 3,000-record catalog at
every 4 KiB boundary (a stride of them with --quick), on the large ones (a
million records; 100,000 with --quick) at random places. Each copy is
converted with `cvt2csv --recover --csv --charset=bytes --quiet --no-header`,
and every row written is checked against the original records:

- not held: a row that is no record of the catalog (another file's record,
  damaged bytes, a value cut short);
- doubled or out of order: a record of the catalog written again, or out of
  the catalog's order (rows outside the longest run in the catalog's order);
- intact lost: a record whose bytes the damage left whole and in place, but
  that is missing, in all and per damaged place; a run is three or more such
  records in a row with damage on both sides of them;
- a stretch line at the wrong place: its bytes do not reach a damaged place
  (give or take the record beside it), or its rows do not stand around one;
  untold: a damaged place that cost a record and that no stretch line reaches;
- exit: 0 is right where the damaged bytes still chain into as many whole
  records as the head counts, 3 elsewhere (a rescue also takes a run of 512
  zeros or 16 bytes of 0xFF for damage); anything else, or a timeout, is a
  failed run.

Placements never touch the head and field descriptions, which a rescue needs
whole, but for the flips in the head's record count. Then --recover is timed
against a plain conversion on the whole large catalog and on a damaged copy.

    python3 bench/damage.py [--binary PATH] [--quick] [--jobs 2] [--examples 3]

--quick takes a minute or two on two shared processors. The full run takes
about an hour and a half there: about 45 minutes for every boundary of the
3,000-record catalogs (most of it the 3.4 MB ones of long notes), and some
seconds a copy for the million-record ones.
"""
import argparse
import array
import bisect
import concurrent.futures
import csv
import dataclasses
import os
import random
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLUSTER = 4096
SECTOR = 512
FOREIGN_SERIALS = 5_000_000  # Added to another catalog's serials, so none is ours.

csv.field_size_limit(sys.maxsize)

# ---------------------------------------------------------------- layouts

WORDS = ["Night", "Blue", "River", "Last", "City", "Dream", "Red", "Garden", "Storm",
         "Silent", "Winter", "Road", "Star", "House", "Café", "Über", "Straße", "Niño"]
NAMES = ["Anna Berg", "Paul Roth", "Mia Costa", "Jan Novak", "Eva Lind", "Tom Weiss",
         "Lea Marin", "Ugo Bassi", "Zoë Hallé"]
GENRES = ["Drama", "Comedy", "Horror", "War", "Western", "Sci-fi"]
COUNTRIES = ["France", "Italy", "Japan", "USA", "Sweden", "Brazil"]
MEDIA = ["DVD", "VHS", "Blu-ray", "File"]


def title(rng, serial):
    """A title ending in the record's serial number, which the check reads back."""
    words = " ".join(rng.choice(WORDS) for _ in range(1 + rng.randrange(3)))
    return f"{words}{'; Part II' if serial % 50 == 0 else ''} {serial}"


def movie(rng, serial):
    notes = "" if rng.randrange(4) == 0 else (
        f"Bought in {1990 + rng.randrange(30)}\r\nLent to {rng.choice(NAMES)}")
    location = (f"D:\\Movies\\{serial}.avi" if serial % 20 == 0 else
                f"Shelf {rng.randrange(40)}, row {rng.randrange(9)}")
    return [title(rng, serial), str(1920 + rng.randrange(100)), rng.choice(NAMES),
            str(70 + rng.randrange(120)), rng.choice(GENRES), rng.choice(COUNTRIES),
            rng.choice(MEDIA), location, f"{1 + rng.randrange(9)}.{rng.randrange(10)}", notes]


def wide(rng, serial):
    values = [title(rng, serial)]
    for k in range(1, 40):
        pick = k % 5
        values.append(str(rng.randrange(10000)) if pick == 0 else
                      rng.choice(WORDS) if pick == 1 else
                      rng.choice(NAMES) if pick == 2 else
                      "" if pick == 3 or rng.randrange(3) == 0 else
                      f"{rng.choice(GENRES)} \"{rng.choice(MEDIA)}\"")
    return values


def long_notes(rng, serial):
    """Notes of up to 6 KB in lines, one in five empty: a value often spans clusters."""
    lines = []
    if rng.randrange(5):
        for _ in range(rng.randrange(1, 60)):
            lines.append(" ".join(rng.choice(WORDS + NAMES) for _ in range(rng.randrange(2, 12))))
    return [title(rng, serial), str(1920 + rng.randrange(100)), "\r\n".join(lines)]


def fixed(rng, serial):
    """Two values of 10 bytes: every record is 32 bytes, 128 to a cluster."""
    code = "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZ23456789") for _ in range(10))
    return [f"K{serial:09d}", code]


@dataclasses.dataclass(frozen=True)
class Layout:
    name: str
    fields: tuple  # (name, type code): 1 is FLOAT, 0 STRING.
    record: object  # (rng, serial) -> list of values


MOVIE_FIELDS = (("Title", 0), ("Year", 1), ("Director", 0), ("Length", 1), ("Genre", 0),
                ("Country", 0), ("Medium", 0), ("Location", 0), ("Rating", 1), ("Notes", 0))
LAYOUTS = {
    "1 field": Layout("1 field", (("Title", 0),), lambda rng, s: [title(rng, s)]),
    "2 fields": Layout("2 fields", (("Title", 0), ("Year", 1)),
                       lambda rng, s: [title(rng, s), str(1920 + rng.randrange(100))]),
    "10 fields": Layout("10 fields", MOVIE_FIELDS, movie),
    "40 fields": Layout("40 fields", (("Title", 0),) + tuple((f"F{k}", k % 5 == 0)
                                                            for k in range(1, 40)), wide),
    "long notes": Layout("long notes", (("Title", 0), ("Year", 1), ("Notes", 0)), long_notes),
    "one length": Layout("one length", (("Code", 0), ("Key", 0)), fixed),
}

# ---------------------------------------------------------------- catalogs


@dataclasses.dataclass
class Catalog:
    name: str
    layout: Layout
    order: str  # "<" little-endian, ">" big-endian
    records: int
    seed: int
    data: bytes
    starts: array.array  # Record i is data[starts[i]:starts[i + 1]].
    count_at: int  # Where the head's record count lies.
    other: "Catalog" = None  # Another catalog of the same layout, made when asked for.

    @property
    def fields(self):
        return len(self.layout.fields)

    def span(self, i):
        return self.starts[i], self.starts[i + 1]


def make_catalog(layout, records, order, seed=1, serials=0):
    """A whole catalog; its records' bytes are kept with where each begins."""
    rng = random.Random(seed)
    number = struct.Struct(order + "I")
    word = struct.Struct(order + "H")

    def string(text):
        raw = text.encode("latin-1")
        return number.pack(len(raw)) + raw

    head = (b"QRL\x7e\x81" + bytes([1 if order == "<" else 0]) + word.pack(1) +
            word.pack(0xA1B2) + word.pack(0) + number.pack(0x0C0FFEE1) + word.pack(0xFFFF))
    parts = [head, string("Movies"), number.pack(len(layout.fields))]
    count_at = sum(map(len, parts))
    parts.append(number.pack(records))
    parts += [bytes([code]) + string(name) for name, code in layout.fields]
    at = sum(map(len, parts))
    starts = array.array("Q")
    for n in range(records):
        prefix = (0x9E3779B9 * (n + 1)) & 0xFFFFFFFF
        prefix = bytes(b or 0x80 for b in prefix.to_bytes(4, "little"))
        record = prefix + b"".join(string(v) for v in layout.record(rng, serials + n))
        starts.append(at)
        parts.append(record)
        at += len(record)
    starts.append(at)
    name = f"{layout.name}, {'little' if order == '<' else 'big'}-endian, {records:,} records"
    return Catalog(name, layout, order, records, seed, b"".join(parts), starts, count_at)


def other_catalog(catalog, lock=threading.Lock()):
    """Another catalog of the same layout and size, none of whose records is ours."""
    with lock:
        if catalog.other is None:
            catalog.other = make_catalog(catalog.layout, catalog.records, catalog.order,
                                         catalog.seed + 1000, FOREIGN_SERIALS)
        return catalog.other


# ---------------------------------------------------------------- damage


@dataclasses.dataclass
class Edit:
    """The original bytes lo:hi replaced by `new` (an insertion where lo == hi)."""
    lo: int
    hi: int
    new: bytes


class Damage:
    """A damaged copy of a catalog, and where its edits lie in the copy."""

    def __init__(self, catalog, edits):
        self.catalog = catalog
        data = catalog.data
        narrowed = []
        for e in sorted(edits, key=lambda e: (e.lo, e.hi)):
            if e.hi - e.lo == len(e.new):  # An overwrite: only the bytes it changed count.
                old = data[e.lo:e.hi]
                if old == e.new:
                    continue
                first = next(k for k in range(len(old)) if old[k] != e.new[k])
                last = next(k for k in range(len(old) - 1, -1, -1) if old[k] != e.new[k])
                e = Edit(e.lo + first, e.lo + last + 1, e.new[first:last + 1])
            narrowed.append(e)
        self.edits = narrowed
        pieces, at, shift, self.placed = [], 0, 0, []
        for e in narrowed:
            pieces += [data[at:e.lo], e.new]
            self.placed.append((e.lo + shift, e.lo + shift + len(e.new)))  # In the copy.
            shift += len(e.new) - (e.hi - e.lo)
            at = e.hi
        pieces.append(data[at:])
        self.data = b"".join(pieces)

    def touched(self, e):
        """The records an edit reaches, as a range; an empty one at the gap it falls in."""
        starts, n = self.catalog.starts, self.catalog.records
        if e.hi <= starts[0] and e.lo < starts[0]:
            return range(0, 0)  # In the head.
        if e.lo == e.hi:
            i = bisect.bisect_right(starts, e.lo) - 1
            return range(i, i) if starts[i] == e.lo else range(i, i + 1)
        first = max(0, bisect.bisect_right(starts, e.lo) - 1)
        return range(first, min(n, bisect.bisect_left(starts, e.hi)))

    def window(self, k):
        """Bytes of the copy around edit k, out to the records on either side."""
        e, (lo, hi), reach = self.edits[k], self.placed[k], self.touched(self.edits[k])
        starts, n = self.catalog.starts, self.catalog.records
        if reach.start == 0 and e.hi <= starts[0]:
            return 0, starts[0]
        before = starts[max(reach.start - 1, 0)]
        after = starts[min(reach.stop + 1, n)]
        return max(0, lo - max(0, e.lo - before)), min(len(self.data), hi + max(0, after - e.hi))

    def in_copy(self, pos):
        """The original offset of a position of the copy outside every edit, else None."""
        shift = 0
        for e, (lo, hi) in zip(self.edits, self.placed):
            if pos < lo:
                break
            if pos < hi:
                return None  # The edit's own bytes.
            shift = hi - e.hi
        return pos - shift

    def whole(self):
        """Whether the copy still chains into as many whole records as its head counts."""
        cat, data = self.catalog, self.data
        if len(data) < cat.count_at + 4:
            return False
        count = struct.unpack_from(cat.order + "i", data, cat.count_at)[0]
        n, starts = cat.records, cat.starts
        # Records the damage reaches, and those just after a gap it makes: the
        # chain is read through them, and jumps over the whole ones between.
        marks = sorted({i for e in self.edits for i in
                        (self.touched(e) or [self.touched(e).start])} | {n})
        length = struct.Struct(cat.order + "i")
        pos, read = starts[0], 0
        while pos < len(data):
            origin = self.in_copy(pos)
            if origin is not None:
                j = bisect.bisect_left(starts, origin)
                if j < n and starts[j] == origin and marks[bisect.bisect_left(marks, j)] != j:
                    t = marks[bisect.bisect_right(marks, j)]
                    pos += starts[t] - starts[j]
                    read += t - j
                    continue
            pos += 4
            for _ in range(cat.fields):
                if pos + 4 > len(data):
                    return False
                size = length.unpack_from(data, pos)[0]
                pos += 4 + size
                if size < 0 or pos > len(data):
                    return False
            read += 1
        return pos == len(data) and read == count


def overwrite(at, new):
    return Edit(at, at + len(new), new)


def clip(cat, at, size):
    return at, min(size, len(cat.data) - at)


def cluster_of(fill):
    def damage(cat, at, rng):
        at, size = clip(cat, at, CLUSTER)
        return [overwrite(at, fill(rng, size))]
    return damage


def sector_of(fill):
    def damage(cat, at, rng):
        at, size = clip(cat, at + SECTOR * rng.randrange(CLUSTER // SECTOR), SECTOR)
        return [overwrite(at, fill(rng, size))] if size > 0 else None
    return damage


def periodic(fill, size, period, count=None):
    """`size` bytes of `fill` every `period` bytes: `count` of them from `at`, or all
    through the file in the phase of `at`."""
    def damage(cat, at, rng):
        first = at if count else cat.starts[0] + at % period
        places = range(first, len(cat.data) - size, period)
        return [overwrite(p, fill(rng, size)) for p in list(places)[:count]] or None
    return damage


FF = lambda rng, size: b"\xff" * size
ZEROS = lambda rng, size: bytes(size)
RANDOM = lambda rng, size: rng.randbytes(size)


def foreign_cluster(cat, at, rng):
    other = other_catalog(cat).data
    at, size = clip(cat, at, CLUSTER)
    size = min(size, len(other) - at)
    return [overwrite(at, other[at:at + size])] if size > 0 else None


def stale_cluster(cat, at, rng):
    clusters = len(cat.data) // CLUSTER
    source = CLUSTER * rng.choice([c for c in range(clusters) if c * CLUSTER != at] or [0])
    at, size = clip(cat, at, CLUSTER)
    return [overwrite(at, cat.data[source:source + size])]


def duplicated_cluster(cat, at, rng):
    at, size = clip(cat, at, CLUSTER)
    return [Edit(at + size, at + size, cat.data[at:at + size])]


def dropped_cluster(cat, at, rng):
    at, size = clip(cat, at, CLUSTER)
    return [Edit(at, at + size, b"")]


def swapped_clusters(cat, at, rng):
    clusters = len(cat.data) // CLUSTER
    if clusters < 2 or at + CLUSTER > len(cat.data):
        return None
    near = [c for c in range(at // CLUSTER - 8, at // CLUSTER + 9)
            if 0 < c < clusters and c != at // CLUSTER]
    other = CLUSTER * rng.choice(near)
    first, second = sorted((at, other))
    return [overwrite(first, cat.data[second:second + CLUSTER]),
            overwrite(second, cat.data[first:first + CLUSTER])]


def value_places(cat, at):
    """(offset of the length, offset of the text, text size) of each value of the record at `at`."""
    i = min(max(0, bisect.bisect_right(cat.starts, at) - 1), cat.records - 1)
    pos, places = cat.starts[i] + 4, []
    for _ in range(cat.fields):
        size = struct.unpack_from(cat.order + "I", cat.data, pos)[0]
        places.append((pos, pos + 4, size))
        pos += 4 + size
    return places


def flip(cat, pos, bit):
    return overwrite(pos, bytes([cat.data[pos] ^ (1 << bit)]))


def flip_in_length(cat, at, rng):
    length, _, _ = rng.choice(value_places(cat, at))
    return [flip(cat, length + rng.randrange(4), rng.randrange(8))]


def flip_in_text(cat, at, rng):
    texts = [(text, size) for _, text, size in value_places(cat, at) if size]
    if not texts:
        return None
    text, size = rng.choice(texts)
    return [flip(cat, text + rng.randrange(size), rng.randrange(8))]


def flip_in_count(cat, bit, rng):
    return [flip(cat, cat.count_at + bit // 8, bit % 8)]


def many_flips(cat, at, rng):
    """Sixteen bits flipped anywhere in the 256 KiB from `at` (a worn disk)."""
    end = min(len(cat.data), at + 64 * CLUSTER)
    return [flip(cat, p, rng.randrange(8))
            for p in sorted(rng.sample(range(at, end), min(16, end - at)))]


def cut(cat, at, rng):
    return [Edit(at, len(cat.data), b"")]


def zeroed_tail(cat, at, rng):
    return [overwrite(at, bytes(len(cat.data) - at))]


def boundaries(cat, rng, quick):
    """Every cluster boundary after the head's; a stride of about 12 of them with --quick."""
    places = list(range(CLUSTER, len(cat.data), CLUSTER))
    if quick:
        stride = max(1, len(places) // 12)
        places = places[rng.randrange(stride)::stride]
    return places


def random_places(count):
    def places(cat, rng, quick):
        return [rng.randrange(cat.starts[0] + SECTOR, len(cat.data)) // CLUSTER * CLUSTER
                for _ in range(count if not quick else max(2, count // 3))]
    return places


def count_bits(cat, rng, quick):
    return sorted(rng.sample(range(32), 8)) if quick else list(range(32))


@dataclasses.dataclass(frozen=True)
class Kind:
    name: str
    damage: object  # (catalog, place, rng) -> list of edits, or None where it does not fit
    small: object = boundaries  # Placements on a 3,000-record catalog, or None.
    large: object = random_places(6)  # Placements on a large one, or None.


KINDS = [
    Kind("0xFF cluster", cluster_of(FF)),
    Kind("zero cluster", cluster_of(ZEROS)),
    Kind("random cluster", cluster_of(RANDOM)),
    Kind("0xFF sector", sector_of(FF)),
    Kind("zero sector", sector_of(ZEROS)),
    Kind("random sector", sector_of(RANDOM)),
    Kind("other catalog's cluster", foreign_cluster),
    Kind("stale cluster", stale_cluster),
    Kind("duplicated cluster", duplicated_cluster),
    Kind("dropped cluster", dropped_cluster),
    Kind("swapped clusters", swapped_clusters),
    Kind("flip in a length", flip_in_length),
    Kind("flip in text", flip_in_text),
    Kind("flip in record count", flip_in_count, count_bits, count_bits),
    Kind("16 flips in 256 KiB", many_flips),
    Kind("cut", cut),
    Kind("zeros to the end", zeroed_tail),
    Kind("random 4 KiB every MiB", periodic(RANDOM, CLUSTER, 1 << 20), None, random_places(3)),
    Kind("0xFF sector every 64 KiB", periodic(FF, SECTOR, 1 << 16), None, random_places(3)),
    Kind("zero sector every 64 KiB", periodic(ZEROS, SECTOR, 1 << 16), None, random_places(3)),
    Kind("2 0xFF clusters 1 MiB apart", periodic(FF, CLUSTER, 1 << 20, 2), None,
         random_places(3)),
]

# ---------------------------------------------------------------- a run and its check

STRETCH = re.compile(r"Damaged (?:(throughout)|before row ([\d,]+)|after row ([\d,]+)"
                     r"|between rows ([\d,]+)(?: \(\".*\"\))? and ([\d,]+))"
                     r".*: bytes ([\d,]+) to ([\d,]+)")
ENDS_EARLY = re.compile(r"The catalog ends after row .* at byte ([\d,]+),")
SERIAL = re.compile(r"(\d+)$")


def number(text):
    return int(text.replace(",", ""))


@dataclasses.dataclass
class Outcome:
    places: int = 0
    not_held: int = 0
    altered: int = 0  # Of the rows not held, those that name a record and hold other bytes.
    disordered: int = 0
    intact_lost: int = 0
    lost_runs: int = 0
    longest_run: int = 0
    wrong_stretches: int = 0
    untold: int = 0
    wrong_exit: int = 0
    failed: int = 0
    set_aside: int = 0  # Rows written beside the output, of records or not.
    faults: list = dataclasses.field(default_factory=list)

    def add(self, other):
        for f in dataclasses.fields(self):
            if f.name == "faults":
                self.faults += other.faults[:max(0, 20 - len(self.faults))]
            elif f.name == "longest_run":
                self.longest_run = max(self.longest_run, other.longest_run)
            else:
                setattr(self, f.name, getattr(self, f.name) + getattr(other, f.name))


def in_order(indices):
    """Which of `indices` make the longest strictly increasing subsequence of them."""
    tails, tail_at, back = [], [], [-1] * len(indices)
    for k, i in enumerate(indices):
        t = bisect.bisect_left(tails, i)
        back[k] = tail_at[t - 1] if t else -1
        tails[t:t + 1], tail_at[t:t + 1] = [i], [k]
    kept = [False] * len(indices)
    k = tail_at[-1] if tail_at else -1
    while k >= 0:
        kept[k], k = True, back[k]
    return kept


def read_rows(path, cat):
    """The catalog index each output row is (None for a row the catalog does not hold),
    and the records named by rows that hold other bytes than theirs."""
    length = struct.Struct(cat.order + "I")
    found, altered = [], set()
    with open(path, newline="", encoding="latin-1") as out:
        for row in csv.reader(out):
            serial = SERIAL.search(row[0]) if row else None
            i = int(serial.group(1)) if serial else -1
            if 0 <= i < cat.records and len(row) == cat.fields:
                lo, hi = cat.span(i)
                raw = b"".join(length.pack(len(v)) + v
                               for v in (value.encode("latin-1") for value in row))
                if cat.data[lo + 4:hi] != raw:
                    altered.add(i)
                    i = None
            else:
                i = None
            found.append(i)
    return found, altered


def lost_runs(damage, written, result):
    """Counts the intact records missing, and the runs of them with damage on both sides."""
    n = damage.catalog.records
    touched, gaps = bytearray(n), set()
    for e in damage.edits:
        reach = damage.touched(e)
        touched[reach.start:reach.stop] = b"\1" * len(reach)
        if not reach:
            gaps.add(reach.start)
    marks = sorted({i for i in range(n) if touched[i]} | gaps)
    runs, run = [], 0
    for i in range(n + 1):
        if i == n or touched[i] or written[i] or i in gaps:  # A run ends before record i.
            if run:
                runs.append((i - run, run))
            run = 0
        if i < n and not touched[i] and not written[i]:
            run += 1
    for first, size in runs:
        result.intact_lost += size
        result.longest_run = max(result.longest_run, size)
        if size >= 3 and marks and marks[0] <= first and marks[-1] >= first + size:
            result.lost_runs += 1


def judge_stretches(damage, console, found, written, altered, whole, result):
    """Counts the stretch lines told away from every damaged place, and the places
    that cost a record and that no stretch line reaches."""
    n = damage.catalog.records
    windows = [damage.window(k) for k in range(len(damage.edits))]
    reaches = [damage.touched(e) for e in damage.edits]

    def origin(row, step):
        """The catalog index of an output row, or of the nearest one held going `step`."""
        while 0 <= row < len(found):
            if found[row] is not None:
                return found[row]
            row += step
        return -1 if step < 0 else n

    told = [False] * len(damage.edits)
    in_head = [e.lo < damage.catalog.starts[0] for e in damage.edits]
    for line in console.splitlines():
        early = ENDS_EARLY.match(line)
        if early:
            # The file ends after a whole record where its head counts more:
            # right for damage in the head's count, or for a cut there.
            at = number(early.group(1))
            here = [h or wlo <= at <= whi + 1 for h, (wlo, whi) in zip(in_head, windows)]
            if not any(here):
                result.wrong_stretches += 1
                result.faults.append(f"stretch at the wrong place: {line}")
            told = [t or h for t, h in zip(told, here)]
            continue
        m = STRETCH.match(line)
        if not m:
            continue
        whole_file, before_first, after_last, between, and_row, lo, hi = m.groups()
        lo, hi = number(lo), number(hi)
        if whole_file:
            before, after = -1, n
        elif before_first:
            before, after = -1, origin(number(before_first) - 1, 1)
        elif after_last:
            before, after = origin(number(after_last) - 1, -1), n
        else:
            before, after = origin(number(between) - 1, -1), origin(number(and_row) - 1, 1)
        placed = False
        for k, ((wlo, whi), reach) in enumerate(zip(windows, reaches)):
            if lo <= whi and hi >= wlo:
                told[k] = True
                placed |= before < reach.stop and after >= reach.start
        if not placed:
            result.wrong_stretches += 1
            result.faults.append(f"stretch at the wrong place: {line}")
    for k, reach in enumerate(reaches):
        costly = not whole and any(not written[i] and i not in altered for i in reach)
        if costly and not told[k]:
            result.untold += 1
            result.faults.append(f"untold damage at bytes {windows[k][0]:,} to "
                                 f"{windows[k][1]:,}")


def check(damage, rc, console, found, altered):
    """Judges one run's rows, stretch lines and exit code against the catalog.

    `found` holds the catalog index of each row written, None for a row the
    catalog does not hold; `altered` the records written with other bytes.
    """
    result = Outcome(places=len(damage.edits))
    rows = [k for k, i in enumerate(found) if i is not None]
    kept = in_order([found[k] for k in rows])
    result.not_held = len(found) - len(rows)
    result.altered = len(altered)
    result.disordered = kept.count(False)
    # From here on only the rows that stand in the catalog's order count.
    ordered = {k for k, keep in zip(rows, kept) if keep}
    found = [i if k in ordered else None for k, i in enumerate(found)]
    written = bytearray(damage.catalog.records)
    for i in found:
        if i is not None:
            written[i] = 1
    lost_runs(damage, written, result)
    whole = damage.whole()
    judge_stretches(damage, console, found, written, altered, whole, result)
    # Blank runs are damage to a rescue, even where every length still reads.
    zeros = any(blank in damage.data[max(0, lo - SECTOR):hi + SECTOR]
                for lo, hi in damage.placed for blank in (bytes(SECTOR), b"\xff" * 16))
    if rc != (0 if whole else 3) and not (whole and zeros and rc == 3):
        result.wrong_exit += 1
        result.faults.append(f"exit {rc}, the copy {'is' if whole else 'is not'} whole")
    for count, what in ((result.not_held, "rows not held"),
                        (result.disordered, "rows doubled or out of order"),
                        (result.lost_runs, "runs of intact records lost")):
        if count:
            result.faults.append(f"{count} {what}")
    return result


def unsure_name(out):
    """The file beside an output that holds the records a rescue set aside."""
    stem, ext = os.path.splitext(out)
    return f"{stem} (unsure){ext}"


class Runner:
    def __init__(self, binary, work, jobs):
        self.binary, self.work = binary, work
        self.pool = concurrent.futures.ThreadPoolExecutor(jobs)
        self.counter = iter(range(1 << 62))
        self.lock = threading.Lock()

    def convert(self, data, extra=()):
        """Exit code, console text and output path of one --recover run; removes the input."""
        with self.lock:
            job = next(self.counter)
        cvt = os.path.join(self.work, f"{job}.cvt")
        out = os.path.join(self.work, f"{job}.csv")
        with open(cvt, "wb") as f:
            f.write(data)
        try:
            done = subprocess.run([self.binary, "--recover", "--csv", "--charset=bytes", "--quiet",
                                   "--no-header", *extra, cvt, out], capture_output=True,
                                  timeout=20 + len(data) / 2e6)
            # The rescue's lines are words: on standard error.
            rc, console = done.returncode, done.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            rc, console = "timeout", ""
        finally:
            os.remove(cvt)
        return rc, console, out

    def place(self, kind, cat, at, seed):
        """Damages one copy, converts it and judges the output; None where it does not fit."""
        rng = random.Random(seed)
        edits = kind.damage(cat, at, rng)
        if not edits:
            return None
        damage = Damage(cat, edits)
        if not damage.edits:
            return None
        if kind.small is not count_bits and any(e.lo < cat.starts[0] for e in damage.edits):
            return None  # The head and fields: nothing to put values in.
        rc, console, out = self.convert(damage.data)
        try:
            if rc not in (0, 3):
                result = Outcome(places=len(damage.edits), failed=1,
                                 faults=[f"exit {rc}: {console.strip()[-200:]}"])
            else:
                found, altered = read_rows(out, cat) if os.path.exists(out) else ([], set())
                result = check(damage, rc, console, found, altered)
                if os.path.exists(unsure_name(out)):
                    result.set_aside = len(read_rows(unsure_name(out), cat)[0])
        finally:
            for path in (out, unsure_name(out)):
                if os.path.exists(path):
                    os.remove(path)
        where = f"{cat.name}, {kind.name} at {at:,} (seed {seed})"
        result.faults = [f"{where}: {fault}" for fault in result.faults]
        return result


# ---------------------------------------------------------------- timing


def timing(binary, cat, work, rounds=5):
    """Median seconds of a plain conversion, --recover on it and --recover on a damaged copy."""
    rng = random.Random(7)
    whole = os.path.join(work, "whole.cvt")
    damaged = os.path.join(work, "damaged.cvt")
    out = os.path.join(work, "timed.csv")
    with open(whole, "wb") as f:
        f.write(cat.data)
    edits = [overwrite(p, rng.randbytes(CLUSTER)) for p in
             sorted(set(random_places(8)(cat, rng, False)))]
    with open(damaged, "wb") as f:
        f.write(Damage(cat, edits).data)
    csv = ["--csv", "--charset=bytes", "--quiet"]
    commands = {"plain": [binary, *csv, whole, out],
                "--recover": [binary, "--recover", *csv, whole, out],
                "--recover, 8 clusters damaged": [binary, "--recover", *csv, damaged, out]}
    samples = {name: [] for name in commands}
    for _ in range(rounds + 1):  # The first round warms the page cache.
        for name, command in commands.items():
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=300)
            samples[name].append(time.perf_counter() - start)
    for path in (whole, damaged, out):
        os.remove(path)
    return {name: statistics.median(s[1:]) for name, s in samples.items()}


# ---------------------------------------------------------------- main


def build():
    build_dir = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "cvt2csv"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "cvt2csv")


def catalogs(quick):
    """(catalog, large) of every layout in both byte orders, and the large ones."""
    for k, layout in enumerate(LAYOUTS.values()):
        for order in "<>":
            yield make_catalog(layout, 3000, order, seed=2 * k + (order == ">")), False
    large = ([("10 fields", 100_000, "<")] if quick else
             [("10 fields", 1_000_000, "<"), ("1 field", 1_000_000, ">"),
              ("one length", 1_000_000, "<"), ("40 fields", 100_000, ">"),
              ("long notes", 20_000, ">")])
    for name, records, order in large:
        yield make_catalog(LAYOUTS[name], records, order, seed=99), True


LEGEND = """
not held: rows that are no record of the catalog (altered: of them, rows that name a record and
hold other bytes than its own); doubled: records written again or out of order; intact lost:
records whose bytes the damage left whole and in place, missing; runs: three or more of them in
a row with damage on both sides; longest: the longest row of them; stretch: stretch lines told
at the wrong place; untold: damaged places that cost a record and that no stretch line names;
exit: exit codes wrong; failed: crashes, timeouts, refusals; aside: rows written beside
the output in its "(unsure)" file."""


def print_table(totals, runs):
    head = (f"{'damage':<28} {'places':>7} {'not held':>8} {'altered':>7} {'doubled':>7} "
            f"{'intact lost':>11} {'per place':>9} {'runs':>5} {'longest':>7} "
            f"{'stretch':>7} {'untold':>6} {'exit':>5} {'failed':>6} {'aside':>7}")
    print(head)
    print("-" * len(head))
    for kind in KINDS:
        t = totals[kind.name]
        per = t.intact_lost / t.places if t.places else 0
        print(f"{kind.name:<28} {t.places:>7,} {t.not_held:>8,} {t.altered:>7,} "
              f"{t.disordered:>7,} {t.intact_lost:>11,} {per:>9.2f} {t.lost_runs:>5,} "
              f"{t.longest_run:>7,} {t.wrong_stretches:>7,} {t.untold:>6,} "
              f"{t.wrong_exit:>5,} {t.failed:>6,} {t.set_aside:>7,}   ({runs[kind.name]:,} copies)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", help="the cvt2csv to try; built in build-bench otherwise")
    parser.add_argument("--quick", action="store_true", help="a stride of places, no 1 M")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--examples", type=int, default=3,
                        help="faulty placements shown per kind")
    parser.add_argument("--kinds", help="only kinds whose name holds this text")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary) if args.binary else build()
    started = time.perf_counter()
    kinds = [k for k in KINDS if not args.kinds or args.kinds in k.name]
    totals = {kind.name: Outcome() for kind in KINDS}
    runs = {kind.name: 0 for kind in KINDS}
    timed = []
    # A kill removes the copies too: the work folder goes as the stack unwinds.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("damage.py: stopped"))
    with tempfile.TemporaryDirectory(prefix="cvt2csv-damage-") as work:
        runner = Runner(binary, work, args.jobs)
        try:
            for cat, large in catalogs(args.quick):
                rng = random.Random(cat.seed)
                futures = {}
                for kind in kinds:
                    places = kind.large if large else kind.small
                    for at in (places(cat, rng, args.quick) if places else []):
                        futures[runner.pool.submit(runner.place, kind, cat, at,
                                                   rng.randrange(1 << 30))] = kind
                for future in concurrent.futures.as_completed(futures):
                    result = future.result()
                    if result is not None:
                        totals[futures[future].name].add(result)
                        runs[futures[future].name] += 1
                print(f"{cat.name}: {len(futures):,} placements, "
                      f"{time.perf_counter() - started:.0f} s", file=sys.stderr)
                if large and len(timed) < 2:
                    timed.append((cat.name, timing(binary, cat, work)))
                cat.other = None
        finally:  # Runs queued no more once stopped.
            runner.pool.shutdown(cancel_futures=True)
    print(f"\n{binary}, {'--quick' if args.quick else 'full run'}, "
          f"{time.perf_counter() - started:.0f} s\n")
    print_table(totals, runs)
    print(LEGEND)
    for name, medians in timed:
        plain = medians["plain"]
        print(f"\n{name}, medians of 5 runs:")
        for what, seconds in medians.items():
            print(f"  {what:<32} {seconds:.3f} s  ({seconds / plain:.2f} x plain)")
    if args.examples:
        print("\nexamples:")
        for kind in KINDS:
            for fault in totals[kind.name].faults[:args.examples]:
                print(f"  {fault}")


if __name__ == "__main__":
    main()
