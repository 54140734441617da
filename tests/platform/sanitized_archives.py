#!/usr/bin/env python3
"""Every object of the given archives is built with AddressSanitizer and UBSan: each calls the
address checks' start-up and at least one of the undefined-behaviour checks' handlers. With --run,
every object of the build that a unit test runs is built with them too (calls the address checks'
start-up): the objects its link map (EXE.map) lists, and those of each library it loads
(LIBRARY.map).

Usage: sanitized_archives.py ARCHIVE... [--build DIR] [--run EXE [LIBRARY...]]...
"""

import argparse
import collections
import os
import re
import subprocess
import sys

# An input section of an lld link map: "  VMA  LMA  Size  Align" and, in the second column of names
# (the output sections stand in the first, the symbols in the third), "file:(section)"; the file is
# an object or "archive.a(member.o)".
MAP_INPUT = re.compile(r"^\s*[0-9a-f]+\s+[0-9a-f]+\s+[0-9a-f]+\s+[0-9]+ {9}([^<\s]\S*?):\(")
MEMBER = re.compile(r"^(.*\.a)\((.*)\)$")


def symbol_lists(listing, members):
    """{member: set of its undefined symbols} from `nm -A --undefined-only` of an archive."""
    used = collections.OrderedDict((m, set()) for m in members)
    for line in listing.splitlines():
        # "archive.a:member.o:         U symbol"
        where, _, symbol = line.rpartition(" ")
        member = where.split(":")[1] if where.count(":") >= 2 else ""
        if member in used:
            used[member].add(symbol)
    return used


def undefined_symbols(archive):
    """{member: set of the symbols it uses but does not define}, every member of the archive."""
    members = subprocess.run(["ar", "t", archive], check=True, capture_output=True, text=True).stdout.split()
    listing = subprocess.run(["nm", "-A", "--undefined-only", archive], check=True, capture_output=True,
                             text=True).stdout
    return symbol_lists(listing, members)


def object_symbols(path):
    listing = subprocess.run(["nm", "--undefined-only", path], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if line.strip()}


def unsanitized(symbols):
    """Why an object with these undefined symbols is not sanitized, "" when it is."""
    asan = "__asan_init" in symbols
    ubsan = any(s.startswith("__ubsan_handle_") for s in symbols)
    return "" if asan and ubsan else "no UBSan" if asan else "no ASan"


def linked_objects(map_path):
    """The object files and archive members (archive, member) a link map lists, in order."""
    found = collections.OrderedDict()
    with open(map_path) as f:
        for line in f:
            m = MAP_INPUT.match(line)
            if m:
                member = MEMBER.match(m.group(1))
                found[(member.group(1), member.group(2)) if member else (m.group(1), None)] = True
    return list(found)


class Checker:
    def __init__(self, build):
        self.build = os.path.realpath(build) if build else None
        self.archives = {}
        self.files = None

    def resolve(self, path):
        """The file a link map names: an absolute path as it stands; a relative one (relative to
        where the linker ran) is the one file of the build folder whose path ends so. None when it
        is outside the build folder."""
        if os.path.isabs(path):
            real = os.path.realpath(path)
            return real if self.build is None or real.startswith(self.build + os.sep) else None
        if self.files is None:
            self.files = collections.defaultdict(list)
            for folder, _, names in os.walk(self.build or "."):
                for name in names:
                    self.files[name].append(os.path.join(folder, name))
        tail = os.path.normpath(path)
        while tail.startswith(".." + os.sep):
            tail = tail[3:]
        found = [f for f in self.files.get(os.path.basename(tail), []) if f.endswith(os.sep + tail)]
        if len(found) != 1:
            raise SystemExit("%s: %d files of the build folder end so" % (path, len(found)))
        return found[0]

    def archive(self, path):
        if path not in self.archives:
            self.archives[path] = undefined_symbols(path)
        return self.archives[path]

    def check_archive(self, archive):
        return ["%s: %s (%s)" % (archive, member, why) for member, symbols in self.archive(archive).items()
                for why in [unsanitized(symbols)] if why]

    def check_linked(self, binary):
        """What of the build folder `binary` holds that is not sanitized, by its link map."""
        map_path = binary + ".map"
        if not os.path.isfile(map_path):
            return ["%s: no link map %s, what it holds is not known" % (binary, map_path)]
        plain = []
        for named, member in linked_objects(map_path):
            path = self.resolve(named)
            if path is None:
                continue
            symbols = self.archive(path).get(member, set()) if member else object_symbols(path)
            # Built with the sanitizers' flags; an object of tables alone has no check of undefined
            # behaviour to call.
            why = "" if "__asan_init" in symbols else "no ASan"
            if why:
                plain.append("%s: %s%s (%s)" % (binary, path, "(%s)" % member if member else "", why))
        return plain


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("archives", nargs="*")
    ap.add_argument("--build", help="only objects under this folder are checked in link maps")
    ap.add_argument("--run", nargs="+", action="append", default=[], metavar="EXE [LIBRARY...]",
                    help="a unit test and the libraries it loads")
    args = ap.parse_args()
    checker = Checker(args.build)
    plain = []
    for archive in args.archives:
        plain += checker.check_archive(archive)
    for binaries in args.run:
        for binary in binaries:
            plain += checker.check_linked(binary)
    for line in plain:
        print(line)
    print("%d objects built without a sanitizer" % len(plain))
    return 1 if plain or not (args.archives or args.run) else 0


if __name__ == "__main__":
    sys.exit(main())
