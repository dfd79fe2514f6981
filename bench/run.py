#!/usr/bin/env python3
"""Times cvt2csv on a large generated catalog against two yardsticks, in one run:

- dd copying the same input file (the floor: the bytes must be read and written anyway);
- sqlite3 -csv exporting the same rows from a SQLite database.

It also times cvt2csv --xlsx writing the same table as a workbook, and
measures the peak memory of a catalog of long memos against that of --info on
it, and of a catalog of empty values against its size.

It reports the median wall time of several runs, peak resident memory against
the input size, and how time and memory grow from N/4 to N records.

    python3 bench/run.py [--records 1000000] [--runs 5] [--processors N] [--work DIR]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 1), "--target", "cvt2csv", "make_catalog"],
                   check=True, stdout=subprocess.DEVNULL)


def measure(command, output, to_stdout=False):
    """Wall time in seconds and peak resident memory in bytes of one run.

    The output file is removed first, so that no run pays for truncating what
    the one before wrote, and every tool writes a new file.
    """
    if os.path.exists(output):
        os.remove(output)
    out = open(output, "wb") if to_stdout else subprocess.DEVNULL
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if to_stdout:
        out.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed, usage.ru_maxrss * 1024


def median_of(runs, command, output, to_stdout=False):
    measure(command, output, to_stdout)  # Warms the page cache and the program.
    samples = [measure(command, output, to_stdout) for _ in range(runs)]
    return statistics.median(s[0] for s in samples), max(s[1] for s in samples)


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


def run_size(build_dir, work, records, runs, pin):
    cvt, db = prepare(build_dir, work, records)
    out = os.path.join(work, "out.csv")
    result = {"records": records, "input": os.path.getsize(cvt)}
    result["cvt2csv"] = median_of(runs, pin + [os.path.join(build_dir, "cvt2csv"), cvt, out], out)
    result["output"] = os.path.getsize(out)
    xlsx = os.path.join(work, "out.xlsx")
    result["xlsx"] = median_of(runs, pin + [os.path.join(build_dir, "cvt2csv"), "--xlsx", cvt, xlsx],
                               xlsx)
    result["dd"] = median_of(runs, pin + ["dd", f"if={cvt}", f"of={out}", "bs=1M", "status=none"],
                             out)
    result["sqlite3"] = median_of(runs, pin + ["sqlite3", "-csv", db, "SELECT * FROM movies"], out,
                                  to_stdout=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/tmp/cvt2csv-bench")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--processors", type=int, default=0,
                        help="run every tool on this many processors only (with taskset)")
    args = parser.parse_args()
    pin = ["taskset", "-c", f"0-{args.processors - 1}"] if args.processors > 0 else []
    processors = args.processors or len(os.sched_getaffinity(0))
    os.makedirs(args.work, exist_ok=True)
    build(args.build)

    small = run_size(args.build, args.work, args.records // 4, args.runs, pin)
    large = run_size(args.build, args.work, args.records, args.runs, pin)
    program = os.path.join(args.build, "cvt2csv")
    out = os.path.join(args.work, "out.csv")
    # Long memos: converting should need little more than holding the table.
    memos = make_kind(args.build, args.work, 3000, "memos")
    memos_info = median_of(args.runs, pin + [program, "--info", memos], out)
    memos_csv = median_of(args.runs, pin + [program, memos, out], out)
    # Records of one empty value: what each record costs the table.
    empty = make_kind(args.build, args.work, 2500000, "empty")
    empty_csv = median_of(args.runs, pin + [program, empty, out], out)

    mb = 1e6
    print(f"{'records':>9} {'input MB':>9} {'cvt2csv s':>10} {'dd s':>7} {'sqlite3 s':>10} "
          f"{'cvt2csv RSS MB':>15} {'sqlite3 RSS MB':>15} {'--xlsx s':>9} {'--xlsx RSS MB':>14}")
    for r in (small, large):
        print(f"{r['records']:>9} {r['input'] / mb:>9.1f} {r['cvt2csv'][0]:>10.3f} "
              f"{r['dd'][0]:>7.3f} {r['sqlite3'][0]:>10.3f} {r['cvt2csv'][1] / mb:>15.1f} "
              f"{r['sqlite3'][1] / mb:>15.1f} {r['xlsx'][0]:>9.3f} {r['xlsx'][1] / mb:>14.1f}")

    t, rss = large["cvt2csv"]
    checks = [
        ("time / dd copy", t / large["dd"][0], "<=", 3.5),
        ("sqlite3 -csv time / time", large["sqlite3"][0] / t, ">=", 8.0),
        ("peak RSS / input size", rss / large["input"], "<=", 2.0),
        ("time growth, N/4 -> N", t / small["cvt2csv"][0], "<=", 4.3),
        ("memory growth, N/4 -> N", rss / small["cvt2csv"][1], "<=", 4.3),
        ("memos: RSS / --info RSS", memos_csv[1] / memos_info[1], "<=", 1.3),
        ("empty values: RSS / input", empty_csv[1] / os.path.getsize(empty), "<=", 8.0),
    ]
    print(f"\nmedians of {args.runs} runs, {large['records']} records, "
          f"{processors} processors:")
    for name, value, op, limit in checks:
        ok = value <= limit if op == "<=" else value >= limit
        print(f"  {name:<28} {value:6.2f}  (target {op} {limit})  {'ok' if ok else 'MISSED'}")


if __name__ == "__main__":
    main()
