#!/usr/bin/env python3
"""Times cvt2csv on large generated catalogs against yardsticks, in one run.

For each set of processors (one, two, five and all, with taskset) it times, on a
catalog of N records:

- cvt2csv in its plain dialect, `--csv` (the page found from the text)
  and `--csv --charset=CP1252`, the form the
  README gives for spreadsheets, SQLite and pandas;
- dd copying the same input file (the floor: the bytes must be read and
  written anyway) and sqlite3 -csv exporting the same rows;
- cvt2csv --xlsx writing the same table as a workbook, beside its floor:
  the same sheet XML deflated in the same pieces, at the same level and on
  the same processors, to a file (bench/deflate_floor.py);
- with --baseline, another build's --xlsx on one processor, in the same
  rounds, and the size of its workbook;
- cvt2csv --sqlite against sqlite3 importing the same catalog's CSV.

On all processors it also times the catalog of N/4 records (how time and
memory grow), the peak memory of a catalog of long memos against that of
--info on it and of a catalog of empty values against its size, and, when
the Windows program is built, the same conversions under Wine on five
processors, the workbook included. On five processors it gives the peak
memory against the catalog of the CSV, --sqlite, --recover (on the whole
catalog and on a copy with three damaged clusters) and --xlsx at N/4 and N
records, and with --pause S the plain conversion's median after a pause of
S seconds beside back-to-back runs (--only memory or --only pause measure
that alone).

Every run writes a new file after a sync: the output is removed first. The
figures are medians of several rounds, each running every command measured
side by side once, so that the machine's drift over minutes touches the
ratios little, and the program's peak resident memory.

Nine rounds by default: a conversion on one processor takes about 0.3 s and
a dd copy 0.05 s, and on a shared machine the median of seven rounds of
either still moved by up to 8% from one run of the benchmark to the next.

    python3 bench/run.py [--records 1000000] [--runs 9] [--work DIR] [--windows EXE]
                         [--baseline CVT2CSV] [--pause 3] [--only memory|pause]
"""
import argparse
import mmap
import zipfile
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 1), "--target",
                    "cvt2csv", "make_catalog"], check=True, stdout=subprocess.DEVNULL)


def compact_memory():
    """Has the kernel gather free memory, where it lets us.

    When the program took its table in huge pages, a run after one that left
    memory in pieces waited for the kernel to gather them: a conversion took
    anything from 0.09 s to 0.22 s by what ran before it. It takes none now;
    gathering before each run still keeps the tools that do from that history.
    """
    try:
        with open("/proc/sys/vm/compact_memory", "w") as knob:
            knob.write("1")
    except OSError:
        pass


# Memory touched and let go before each run (see warm_memory): more than
# any run measured takes; main raises it for large catalogs.
WARM_BYTES = 1 << 30


def processors_of(command):
    """The processors a command pinned with `taskset -c FIRST-LAST` runs on; None if unpinned."""
    if command[:2] != ["taskset", "-c"]:
        return None
    first, _, last = command[2].partition("-")
    return set(range(int(first), int(last or first) + 1))


def warm_memory(processors=None):
    """Touches WARM_BYTES of fresh memory on `processors` and lets it go again.

    In a virtual machine that hands free memory back to its host (free page
    reporting, after about two seconds), the first touch of such memory waits
    for the host: 240 MB took 0.13-0.22 s to fault in where they take 0.011 s
    once the guest has them, and a conversion on one processor took 0.37 s
    after a pause of three seconds against 0.27 s without one. On a machine of
    its own the memory is there; touching it just before each run, for every
    command alike, measures that case and not how long the previous run took.
    Touched on the processors the command runs on, whose lists of free pages
    then hold it: touched elsewhere, a conversion on one processor still took
    0.29-0.35 s, against 0.23 s.
    """
    # In a child of its own, whose memory goes with it: a child started later
    # would inherit this process's peak memory, which it reports as its own.
    child = os.fork()
    if child == 0:
        try:
            if processors:
                os.sched_setaffinity(0, processors)
            pages = -(-WARM_BYTES // mmap.PAGESIZE)
            block = mmap.mmap(-1, pages * mmap.PAGESIZE,
                              flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS)
            try:
                block.madvise(mmap.MADV_HUGEPAGE)
            except (AttributeError, OSError):
                pass
            block[::mmap.PAGESIZE] = b"\1" * pages
        finally:
            os._exit(0)  # Never back into the benchmark.
    os.waitpid(child, 0)


def measure(command, output, to_stdout=False, pause=0):
    """Wall time in seconds and peak resident memory in bytes of one run.

    The output file is removed first, the disk synced, free memory compacted
    and then warmed, so that no run pays for what the one before did, and
    every tool writes a new file. With a `pause`, the run waits that many
    seconds instead of warming memory: a machine that hands freed memory back
    to its host has then taken it, as it has for a conversion started by hand.
    """
    if os.path.exists(output):
        os.remove(output)
    os.sync()
    if pause:
        time.sleep(pause)
    else:
        compact_memory()
        warm_memory(processors_of(command))
    out = open(output, "wb") if to_stdout else subprocess.DEVNULL
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if to_stdout:
        out.close()
    code = os.waitstatus_to_exitcode(status)
    # A rescue that passed over damage ends with 3.
    if code != 0 and not (code == 3 and "--recover" in command):
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed, usage.ru_maxrss * 1024


def median_of(runs, command, output, to_stdout=False):
    measure(command, output, to_stdout)  # Warms the page cache and the program.
    samples = [measure(command, output, to_stdout) for _ in range(runs)]
    return statistics.median(s[0] for s in samples), max(s[1] for s in samples)


def paired_medians(runs, commands):
    """Medians of runs taken in rounds, each round running every command once.

    The machine's speed drifts over minutes; a ratio of two commands measured
    in the same rounds drifts far less than one of medians taken apart.
    `commands` maps a name to (command, output, to_stdout, rounds[, pause]);
    a command with fewer rounds than `runs` runs in the first ones only, one
    with a pause waits that long before each run (see measure).
    """
    for command, output, to_stdout, *_ in commands.values():
        measure(command, output, to_stdout)  # Warms the page cache and the program.
    samples = {name: [] for name in commands}
    for round_ in range(runs):
        for name, (command, output, to_stdout, rounds, *pause) in commands.items():
            if round_ < rounds:
                samples[name].append(measure(command, output, to_stdout, *pause))
    return {name: (statistics.median(s[0] for s in taken), max(s[1] for s in taken))
            for name, taken in samples.items()}


def make_kind(build_dir, work, records, kind):
    """A catalog of one of make_catalog's other kinds, without its SQLite copy."""
    cvt = os.path.join(work, f"{kind}_{records}.cvt")
    if not os.path.exists(cvt):
        subprocess.run([os.path.join(build_dir, "make_catalog"), str(records), cvt, os.devnull,
                        kind], check=True)
    return cvt


def prepare(build_dir, work, records):
    cvt = os.path.join(work, f"catalog_{records}.cvt")
    db = os.path.join(work, f"catalog_{records}.sqlite")
    if not (os.path.exists(cvt) and os.path.exists(db)):
        rows = os.path.join(work, f"rows_{records}.csv")
        subprocess.run([os.path.join(build_dir, "make_catalog"), str(records), cvt, rows],
                       check=True)
        if os.path.exists(db):
            os.remove(db)
        subprocess.run(["sqlite3", db, ".import --csv " + rows + " movies"], check=True)
        os.remove(rows)
    return cvt, db


def damaged_copy(cvt):
    """A copy of `cvt` with three clusters of 4 KiB overwritten, as a disk gives back lost ones."""
    damaged = cvt[:-len(".cvt")] + "_damaged.cvt"
    if not os.path.exists(damaged):
        # Written in place, never read whole: this process's peak memory
        # would be every later child's (see warm_memory).
        shutil.copyfile(cvt, damaged)
        size = os.path.getsize(cvt)
        state = 12345
        with open(damaged, "r+b") as out:
            for fraction in (0.2, 0.5, 0.8):
                cluster = bytearray(4096)
                for i in range(4096):
                    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                    cluster[i] = state >> 16 & 0xFF
                out.seek(int(size * fraction) // 4096 * 4096)
                out.write(cluster)
    return damaged


def memory_and_rescue(program, work, sizes, runs, processors, baseline=None):
    """Peak memory against the catalog's size, by output, at each of `sizes`
    records, and the rescue's time against a plain conversion, in the same
    rounds; with a `baseline` program, its figures too, named "before"."""
    pin = ["taskset", "-c", f"0-{processors - 1}"]
    csv = os.path.join(work, "out.csv")
    out = {}
    for records, cvt in sizes:
        damaged = damaged_copy(cvt)
        db = os.path.join(work, "out.db")
        xlsx = os.path.join(work, "out.xlsx")
        commands = {}
        for who, tool in [("", program)] + ([("before ", baseline)] if baseline else []):
            commands.update({
                who + "csv": (pin + [tool, cvt, csv], csv, False, runs),
                who + "--sqlite": (pin + [tool, "--sqlite", cvt, db], db, False, runs),
                who + "--recover": (pin + [tool, "--recover", cvt, csv], csv, False, runs),
                who + "--recover damaged": (pin + [tool, "--quiet", "--recover", damaged, csv],
                                            csv, False, runs),
                who + "--xlsx": (pin + [tool, "--xlsx", cvt, xlsx], xlsx, False,
                                 max(1, runs // 2)),
            })
        # A damaged catalog's conversion ends with code 3: it is measured all the same.
        out[records] = (os.path.getsize(cvt), paired_medians(runs, commands))
    return out


def conversions(program, cvt, work, prefix=()):
    """The commands of the conversions measured, by name, and their outputs."""
    csv = os.path.join(work, "out.csv")
    xlsx = os.path.join(work, "out.xlsx")
    return {
        "plain": ([*prefix, program, cvt, csv], csv),
        "csv1252": ([*prefix, program, "--csv", "--charset=CP1252", cvt, csv], csv),
        # The page found from the text: the choice's own cost beside csv1252.
        "csvfound": ([*prefix, program, "--csv", cvt, csv], csv),
        "xlsx": ([*prefix, program, "--xlsx", cvt, xlsx], xlsx),
    }


def sheet_xml(build_dir, work, records):
    """The XML of the catalog's worksheet, as the program writes it, for the floor."""
    xml = os.path.join(work, f"sheet_{records}.xml")
    if not os.path.exists(xml):
        cvt, _ = prepare(build_dir, work, records)
        xlsx = os.path.join(work, "out.xlsx")
        subprocess.run([os.path.join(build_dir, "cvt2csv"), "--quiet", "--xlsx", cvt, xlsx],
                       check=True)
        with zipfile.ZipFile(xlsx) as workbook, open(xml, "wb") as out:
            shutil.copyfileobj(workbook.open("xl/worksheets/sheet1.xml"), out)
    return xml


def many_processors():
    """Five processors, or all there are when fewer: the targets for many are set there."""
    return min(5, len(os.sched_getaffinity(0)))


def run_processors(build_dir, work, records, runs, processors, baseline=None):
    """Every conversion and yardstick on the first `processors` processors."""
    cvt, db = prepare(build_dir, work, records)
    pin = ["taskset", "-c", f"0-{processors - 1}"]
    out = os.path.join(work, "out.csv")
    result = {"records": records, "input": os.path.getsize(cvt), "processors": processors}
    commands = {}
    for name, (command, output) in conversions(os.path.join(build_dir, "cvt2csv"), cvt,
                                               work).items():
        # A workbook takes seconds: fewer runs keep the whole benchmark short.
        commands[name] = (pin + command, output, False, runs if name != "xlsx" else
                          max(1, runs // 2))
    commands["dd"] = (pin + ["dd", f"if={cvt}", f"of={out}", "bs=1M", "status=none"], out, False,
                      runs)
    commands["sqlite3"] = (pin + ["sqlite3", "-csv", db, "SELECT * FROM movies"], out, True, runs)
    floor = os.path.join(work, "out.deflate")
    commands["floor"] = (pin + [sys.executable, os.path.join(ROOT, "bench", "deflate_floor.py"),
                                sheet_xml(build_dir, work, records), floor, str(processors)],
                         floor, False, max(1, runs // 2))
    if baseline and processors == many_processors():
        old = os.path.join(work, "baseline.csv")
        commands["baseline plain"] = (pin + [baseline, cvt, old], old, False, runs)
    if baseline and processors == 1:
        old = os.path.join(work, "baseline.xlsx")
        commands["baseline"] = (pin + [baseline, "--xlsx", cvt, old], old, False,
                                max(1, runs // 2))
    result.update(paired_medians(runs, commands))
    result["xlsx size"] = os.path.getsize(os.path.join(work, "out.xlsx"))
    if "baseline" in commands:
        result["baseline size"] = os.path.getsize(os.path.join(work, "baseline.xlsx"))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--work", default="/tmp/cvt2csv-bench")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--windows", default=os.path.join(ROOT, "build-windows", "cvt2csv.exe"),
                        help="the Windows program, run under Wine when it exists")
    parser.add_argument("--baseline", help="another build of cvt2csv, whose workbook on one "
                        "processor and plain conversion on five are measured beside this one's")
    parser.add_argument("--pause", type=float, default=0, help="also time the plain conversion "
                        "on five processors with a pause of this many seconds before each run")
    parser.add_argument("--only", choices=["memory", "pause"], help="measure only the peak "
                        "memory by output and the rescue's time, or only the pause's effect")
    args = parser.parse_args()
    available = len(os.sched_getaffinity(0))
    os.makedirs(args.work, exist_ok=True)
    build(args.build)
    program = os.path.join(args.build, "cvt2csv")
    mb = 1e6

    # Five processors too: the targets for many processors and for the Windows
    # program are set there.
    many = many_processors()
    global WARM_BYTES
    WARM_BYTES = max(WARM_BYTES, 8 * os.path.getsize(prepare(args.build, args.work, args.records)[0]))
    if args.only:
        checks = []
        if args.only == "memory":
            memory_checks(program, args, many, checks)
        else:
            pause_checks(program, args, many, checks)
        print_checks(args, checks)
        return
    results = [run_processors(args.build, args.work, args.records, args.runs, p, args.baseline)
               for p in sorted({1, min(2, available), many, available})]
    print(f"{args.records} records, {results[0]['input'] / mb:.1f} MB; medians of {args.runs} "
          f"runs (--xlsx of {max(1, args.runs // 2)})")
    print(f"{'processors':>10} {'plain s':>8} {'csv1252 s':>10} {'found s':>8} {'--xlsx s':>9} "
          f"{'floor s':>8} "
          f"{'dd s':>7} {'sqlite3 s':>10} {'plain RSS MB':>13} {'--xlsx RSS MB':>14}")
    for r in results:
        print(f"{r['processors']:>10} {r['plain'][0]:>8.3f} {r['csv1252'][0]:>10.3f} "
              f"{r['csvfound'][0]:>8.3f} "
              f"{r['xlsx'][0]:>9.3f} {r['floor'][0]:>8.3f} {r['dd'][0]:>7.3f} "
              f"{r['sqlite3'][0]:>10.3f} {r['plain'][1] / mb:>13.1f} {r['xlsx'][1] / mb:>14.1f}")
    if "baseline" in results[0]:
        base = results[0]
        print(f"baseline --xlsx on 1 processor {base['baseline'][0]:.3f} s, workbook "
              f"{base['baseline size'] / mb:.1f} MB against {base['xlsx size'] / mb:.1f} MB")

    checks = []
    for r in results:
        p = r["processors"]
        plain = r["plain"][0]
        dd_target = 5.5 if p == 1 else 4.0 if p == 2 else 3.0
        checks += [
            (f"{p} cpu: csv1252 / plain", r["csv1252"][0] / plain, "<=", 1.3),
            (f"{p} cpu: csv, page found / csv1252", r["csvfound"][0] / r["csv1252"][0], "<=", 1.05),
            (f"{p} cpu: plain / dd copy", plain / r["dd"][0], "<=", dd_target),
            (f"{p} cpu: sqlite3 / csv1252", r["sqlite3"][0] / r["csv1252"][0], ">=", 5.0),
        ]
        if p == many:
            checks.append((f"{p} cpu: --xlsx / floor", r["xlsx"][0] / r["floor"][0], "<=", 1.5))
        if "baseline plain" in r:
            checks.append((f"{p} cpu: plain / baseline's", plain / r["baseline plain"][0], "<=",
                           1.0))
    by_processors = {r["processors"]: r for r in results}
    if 2 in by_processors:
        checks.append(("--xlsx: 1 cpu / 2 cpu", by_processors[1]["xlsx"][0] /
                       by_processors[2]["xlsx"][0], ">=", 1.7))
    if "baseline" in results[0]:
        base = results[0]
        checks += [("1 cpu: --xlsx / baseline", base["xlsx"][0] / base["baseline"][0], "<=", 1.0),
                   ("workbook size / baseline", base["xlsx size"] / base["baseline size"], "<=",
                    1.05)]
    full = results[-1]
    out = os.path.join(args.work, "out.csv")
    # The catalog and one of a quarter of its records, in the same rounds.
    cvt, _ = prepare(args.build, args.work, args.records)
    small_cvt, _ = prepare(args.build, args.work, args.records // 4)
    growth = paired_medians(args.runs, {"full": ([program, cvt, out], out, False, args.runs),
                                        "small": ([program, small_cvt, out], out, False,
                                                  args.runs)})
    # Long memos: converting should need little more than holding the table.
    memos = make_kind(args.build, args.work, 3000, "memos")
    memos_info = median_of(args.runs, [program, "--info", memos], out)
    memos_csv = median_of(args.runs, [program, memos, out], out)
    # Records of one empty value: what each record costs the table.
    empty = make_kind(args.build, args.work, 2500000, "empty")
    empty_csv = median_of(args.runs, [program, empty, out], out)
    # Straight into SQLite, against sqlite3 importing the CSV of the same
    # catalog, in the same rounds.
    rows = os.path.join(args.work, "rows.csv")
    subprocess.run([program, "--quiet", "--csv", "--charset=CP1252", cvt, rows], check=True)
    sqlite_out = os.path.join(args.work, "out.db")
    imported = os.path.join(args.work, "imported.db")
    databases = paired_medians(args.runs, {
        "--sqlite": ([program, "--sqlite", cvt, sqlite_out], sqlite_out, False, args.runs),
        "import": (["sqlite3", imported, ".import --csv " + rows + " movies"], imported, False,
                   args.runs)})
    os.remove(rows)
    print(f"\n--sqlite {databases['--sqlite'][0]:.3f} s, peak {databases['--sqlite'][1] / mb:.1f} MB;"
          f" sqlite3 .import of its CSV {databases['import'][0]:.3f} s")
    rss = full["plain"][1]
    checks += [
        ("--sqlite / sqlite3 .import", databases["--sqlite"][0] / databases["import"][0], "<=",
         1.0),
        # The CSV path's memory and the library's page cache, a few megabytes.
        ("--sqlite RSS - plain RSS, MB", (databases["--sqlite"][1] - rss) / mb, "<=", 16.0),
    ]
    checks += [
        ("peak RSS / input size", rss / full["input"], "<=", 2.0),
        ("time growth, N/4 -> N", growth["full"][0] / growth["small"][0], "<=", 4.3),
        ("memory growth, N/4 -> N", growth["full"][1] / growth["small"][1], "<=", 4.3),
        ("memos: RSS / --info RSS", memos_csv[1] / memos_info[1], "<=", 1.3),
        ("empty values: RSS / input", empty_csv[1] / os.path.getsize(empty), "<=", 8.0),
    ]

    memory_checks(program, args, many, checks)
    if args.pause:
        pause_checks(program, args, many, checks)

    if os.path.exists(args.windows) and shutil.which("wine"):
        os.environ["WINEDEBUG"] = "-all"
        # A 32-bit prefix of the benchmark's own unless one is given, made
        # before any run is timed: runs beside a prefix still in the making
        # took four times as long.
        os.environ.setdefault("WINEPREFIX", os.path.join(args.work, "wine"))
        os.environ.setdefault("WINEARCH", "win32")
        subprocess.run(["wineboot", "-i"], check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # A Wine server that stays between runs, so that no run pays for
        # starting one and the prefix's own processes: once the boot's
        # server has gone, since a second server would not start beside it.
        # Without it each run booted the prefix again, and a CSV took from
        # 0.45 to 3.3 s.
        subprocess.run(["wineserver", "-w"], check=False)
        subprocess.run(["wineserver", "-p"], check=False)
        cvt, _ = prepare(args.build, args.work, args.records)
        print(f"\nthe Windows program under Wine, {many} processors:")
        pin = ["taskset", "-c", f"0-{many - 1}"]
        # Each program in a block of its own, not in shared rounds: a run
        # after one that took huge pages pays for the kernel's splitting
        # them, and only the native program takes them.
        wine_medians, native_medians = {}, {}
        # The workbook in blocks apart from the CSV: a CSV run just after a
        # workbook's under Wine took several times as long, the system still
        # freeing what the workbook's run held.
        for names in (("plain", "csv1252"), ("xlsx",)):
            wine_commands, native_commands = {}, {}
            for name in names:
                rounds = args.runs if name != "xlsx" else max(1, args.runs // 2)
                command, output = conversions(args.windows, cvt, args.work, ["wine"])[name]
                wine_commands[name] = (pin + command, output, False, rounds)
                command, output = conversions(program, cvt, args.work)[name]
                native_commands[name] = (pin + command, output, False, rounds)
            wine_medians.update(paired_medians(args.runs, wine_commands))
            native_medians.update(paired_medians(args.runs, native_commands))
        for name in ("plain", "csv1252", "xlsx"):
            wine = wine_medians[name]
            native = native_medians[name][0]
            print(f"  {name:<8} {wine[0]:.3f} s against {native:.3f} s native, "
                  f"peak {wine[1] / mb:.1f} MB")
            checks.append((f"Wine {name} / native", wine[0] / native, "<=", 2.0))

    print_checks(args, checks)


def memory_checks(program, args, many, checks):
    """Peak memory by output at N/4 and N records, and the rescue's time, on `many` processors."""
    mb = 1e6
    sizes = [(n, prepare(args.build, args.work, n)[0]) for n in (args.records // 4, args.records)]
    found = memory_and_rescue(program, args.work, sizes, args.runs, many, args.baseline)
    print(f"\npeak memory against the catalog, {many} processors (seconds, MB, ratio):")
    for records, (size, medians) in found.items():
        print(f"  {records} records, {size / mb:.1f} MB:")
        for name, (seconds, rss) in medians.items():
            print(f"    {name:<18} {seconds:7.3f} s {rss / mb:8.1f} MB {rss / size:6.2f}x")
            limit = 1.5 if name == "--xlsx" else None if name == "--recover damaged" else 1.35
            if limit and not name.startswith("before"):
                checks.append((f"{records}: {name} RSS / catalog", rss / size, "<=", limit))
        plain = medians["csv"][0]
        if "before csv" in medians:
            checks.append((f"{records}: csv / before", plain / medians["before csv"][0], "<=", 1.0))
        checks += [
            (f"{records}: --recover / plain", medians["--recover"][0] / plain, "<=", 1.1),
            (f"{records}: damaged --recover / plain", medians["--recover damaged"][0] / plain,
             "<=", 2.0),
        ]


def pause_checks(program, args, many, checks):
    """The plain conversion on `many` processors after a pause, against back to back."""
    pause = args.pause or 3
    cvt, _ = prepare(args.build, args.work, args.records)
    pin = ["taskset", "-c", f"0-{many - 1}"]
    out = os.path.join(args.work, "out.csv")
    commands = {"back to back": (pin + [program, cvt, out], out, False, args.runs),
                "after a pause": (pin + [program, cvt, out], out, False, args.runs, pause)}
    if args.baseline:
        old = os.path.join(args.work, "baseline.csv")
        commands["baseline back to back"] = (pin + [args.baseline, cvt, old], old, False,
                                             args.runs)
        commands["baseline after a pause"] = (pin + [args.baseline, cvt, old], old, False,
                                              args.runs, pause)
    medians = paired_medians(args.runs, commands)
    print(f"\nplain conversion on {many} processors, pauses of {pause} s (median s):")
    for name, (seconds, _) in medians.items():
        print(f"  {name:<24} {seconds:.3f}")
    checks.append(("after a pause / back to back", medians["after a pause"][0] /
                   medians["back to back"][0], "<=", 1.3))
    if args.baseline:
        checks.append(("back to back / baseline's", medians["back to back"][0] /
                       medians["baseline back to back"][0], "<=", 1.0))


def print_checks(args, checks):
    print(f"\ntargets, {args.records} records:")
    for name, value, op, limit in checks:
        ok = value <= limit if op == "<=" else value >= limit
        print(f"  {name:<36} {value:6.2f}  (target {op} {limit})  {'ok' if ok else 'MISSED'}")


if __name__ == "__main__":
    main()
