#!/usr/bin/env python3
"""Every object of the given archives is built with AddressSanitizer and UBSan: each calls the
address checks' start-up and at least one of the undefined-behaviour checks' handlers.

Usage: sanitized_archives.py ARCHIVE...
"""

import collections
import subprocess
import sys


def undefined_symbols(archive):
    """{member: set of the symbols it uses but does not define}, every member of the archive."""
    members = subprocess.run(["ar", "t", archive], check=True, capture_output=True, text=True).stdout.split()
    used = collections.OrderedDict((m, set()) for m in members)
    listing = subprocess.run(["nm", "-A", "--undefined-only", archive], check=True, capture_output=True,
                             text=True).stdout
    for line in listing.splitlines():
        # "archive.a:member.o:         U symbol"
        where, _, symbol = line.rpartition(" ")
        member = where.split(":")[1] if where.count(":") >= 2 else ""
        if member in used:
            used[member].add(symbol)
    return used


def main():
    plain = []
    for archive in sys.argv[1:]:
        for member, symbols in undefined_symbols(archive).items():
            asan = "__asan_init" in symbols
            ubsan = any(s.startswith("__ubsan_handle_") for s in symbols)
            if not (asan and ubsan):
                plain.append("%s: %s (%s)" % (archive, member, "no UBSan" if asan else "no ASan"))
    for line in plain:
        print(line)
    print("%d objects built without a sanitizer" % len(plain))
    return 1 if plain or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
