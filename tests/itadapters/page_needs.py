"""The bytes each library caller takes from a configuration page, as the libraries' table holds them
(libs/qxcore/include/qxcore/QxPageNeeds.def)."""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "libs", "qxcore", "include", "qxcore",
                     "QxPageNeeds.def")
ROW = re.compile(r'^QX_PAGE_NEED\((\w+), (\w+), "([^"]*)", (\d+), (\d+), (\d+), (\d+)\)', re.M)


def rows():
    """(name, library ("it" or "ir3"), caller, page type, extended type, number, bytes) of every row."""
    with open(TABLE) as f:
        return [(m.group(1), m.group(2).lower(), m.group(3)) + tuple(int(m.group(i)) for i in range(4, 8))
                for m in ROW.finditer(f.read())]


def needs(library, kind, ext, number):
    """The distinct bytes the library's callers take from the page, smallest first."""
    return sorted({b for _, lib, _, t, e, n, b in rows() if (lib, t, e, n) == (library, kind, ext, number)})
