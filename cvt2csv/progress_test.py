#!/usr/bin/env python3
"""The progress line, seen where people see it: on a terminal, not in a pipe.

    progress_test.py CVT2CSV MAKE_CATALOG

A workbook of a few hundred thousand records takes a few seconds, long
enough for the line to appear.
"""
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unittest

CVT2CSV = MAKE_CATALOG = None


def on_terminal(args):
    """Runs args with a pseudo-terminal for every stream; gives the exit code and all it showed."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execv(args[0], args)
        finally:
            os._exit(127)  # Never back into the tests.
    shown = b""
    while True:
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
