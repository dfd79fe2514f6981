#!/usr/bin/python3
"""Checks the Windows zip: package_test.py cvt2csv-VERSION-win32.zip"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as package:
    names = sorted(package.namelist())
    assert names == ["LICENSE.txt", "README.txt", "cvt2csv.exe"], names
    assert package.read("cvt2csv.exe")[:2] == b"MZ"
    for text in ("README.txt", "LICENSE.txt"):
        data = package.read(text)
        # Windows line ends only: every LF after a CR.
        assert data.count(b"\n") == data.count(b"\r\n") > 10, text
    readme = package.read("README.txt").decode("ascii")
    for needed in ("drop", "--xlsx", "--csv --bom movies.cvt", "--charset=CP1251",
                   "Cannot load database.", "Cannot write database file.", "Recovered", "\n3 "):
        assert needed in readme, needed
print("ok")
