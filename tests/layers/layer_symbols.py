"""Every symbol a product library uses is defined in that library or one it links: no folder
declares a function that only a folder above it defines. Reads layers/libraries.txt (written
at configure time) and the archives' symbol tables."""
import os
import subprocess
import sys

rows = []
with open(sys.argv[1]) as f:
    for line in f:
        parts = line.split()
        if parts:
            rows.append((parts[0], parts[1], set(parts[2].split(",")) if len(parts) > 2 else set()))


def symbols(archive):
    """(strongly defined, undefined) symbol names of an archive."""
    out = subprocess.run(["nm", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
        elif len(fields) == 3 and fields[1] in "TDBR":
            defined.add(fields[2])
    return defined, undefined


tables = {name: symbols(path) for name, path, _ in rows if os.path.exists(path)}
definers = {}
for name, (defined, _) in tables.items():
    for s in defined:
        definers.setdefault(s, set()).add(name)

failures = []
for name, _, closure in rows:
    if name not in tables:
        failures.append("%s: archive not built" % name)
        continue
    own, undefined = tables[name]
    for s in sorted(undefined - own):
        where = definers.get(s)
        if where and not (where & closure):
            failures.append("%s uses %s, defined in %s, which it does not link" % (name, s, ", ".join(sorted(where))))
if failures:
    names = subprocess.run(["c++filt"], input="\n".join(failures), capture_output=True, text=True).stdout
    print(names)
    sys.exit(1)
print("ok: %d libraries" % len(rows))
