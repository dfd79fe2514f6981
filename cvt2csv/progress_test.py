#!/usr/bin/env python3
"""The progress line, seen where people see it: on a terminal, not in a pipe.

    progress_test.py CVT2CSV MAKE_CATALOG

A workbook of a few hundred thousand records takes a few seconds, long
enough for the line to appear.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

CVT2CSV = MAKE_CATALOG = None


def on_terminal(args, columns=80, stop_when=None):
    """Runs args with a pseudo-terminal `columns` wide for every stream; gives the exit
    code and all it showed. With stop_when, a pattern, the program is sent SIGINT once
    it has shown that."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
            os.execv(args[0], args)
        finally:
            os._exit(127)  # Never back into the tests.
    shown = b""
    deadline = time.monotonic() + 60
    while True:
        if stop_when is not None and re.search(stop_when, shown):
            os.kill(pid, signal.SIGINT)
            stop_when = None
        if not select.select([fd], [], [], max(0, deadline - time.monotonic()))[0]:
            os.kill(pid, signal.SIGKILL)
            break
        try:
            piece = os.read(fd, 65536)
        except OSError:
            break
        if not piece:
            break
        shown += piece
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), shown


def placed_lines(shown):
    """Each text written in place: after a return that ends no line."""
    return re.findall(rb"\r([^\r\n]+)", shown)


class Progress(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="cvt2csv_progress_")
        cls.cvt = os.path.join(cls.dir, "catalog.cvt")
        subprocess.run([MAKE_CATALOG, "250000", cls.cvt, os.path.join(cls.dir, "rows.csv")],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def output(self, name):
        path = os.path.join(self.dir, name)
        if os.path.exists(path):
            os.remove(path)
        return path

    def test_a_terminal_sees_the_line_and_then_only_the_outcome(self):
        # On one processor, so that the workbook takes longer than the
        # second before the line shows.
        code, shown = on_terminal([shutil.which("taskset"), "-c", "0", CVT2CSV, "--xlsx", self.cvt,
                                   self.output("shown.xlsx")])
        self.assertEqual(code, 0)
        # Which stage the first second ends in depends on the machine.
        self.assertRegex(shown, rb"\r(Writing: [\d,]+ of 250,000 records \(\d+%\)"
                                rb"|Checking the workbook)")
        # Erased before the outcome: blanks over it, and the outcome at the line's start.
        self.assertRegex(shown, rb"\r +\rConversion complete\.\r?\n[^\r]*\r?\n$")

    def test_the_line_fits_a_narrow_terminal_and_goes_at_a_stop(self):
        # 40 columns hold no whole "Writing: ... of 250,000 records (..%)".
        code, shown = on_terminal([shutil.which("taskset"), "-c", "0", CVT2CSV, "--xlsx", self.cvt,
                                   self.output("narrow.xlsx")], columns=40)
        self.assertEqual(code, 0)
        self.assertRegex(shown, rb"\rWriting: [\d,]+ of 25")
        self.assertLessEqual(max(len(line) for line in placed_lines(shown)), 39, shown)
        # Ctrl+C while the line is shown: blanks over it are the last thing shown.
        code, shown = on_terminal([shutil.which("taskset"), "-c", "0", CVT2CSV, "--xlsx", self.cvt,
                                   self.output("stopped.xlsx")], columns=40,
                                  stop_when=rb"\r(Writing|Checking)[^\r]*\r(Writing|Checking)")
        self.assertEqual(code, -signal.SIGINT)
        self.assertRegex(shown, rb"\r +\r$")
        self.assertLessEqual(max(len(line) for line in placed_lines(shown)), 39, shown)
        self.assertFalse(os.path.exists(self.output("stopped.xlsx")))

    def test_no_line_in_a_pipe_or_with_quiet(self):
        run = subprocess.run([CVT2CSV, "--xlsx", self.cvt, self.output("piped.xlsx")],
                             capture_output=True)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, b"")
        self.assertNotIn(b"\r", run.stderr.replace(b"\r\n", b""))
        code, shown = on_terminal([CVT2CSV, "--quiet", "--xlsx", self.cvt,
                                   self.output("quiet.xlsx")])
        self.assertEqual((code, shown), (0, b""))


if __name__ == "__main__":
    CVT2CSV, MAKE_CATALOG = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
