"""What the CTest entries of one script share, derived once per run of the suite.

A sweep spread over shards compares its rows with plain runs of the program, and derives the rows
themselves from those runs' traces. One entry derives them and writes them to a file of the build
(`$RAV_E2E_FIXTURES/<name>.json`): the entry of a class with `fixture_setup = "<name>"`, which CTest
runs before the entries of the classes with `fixtures_required = ("<name>",)` (discover.py gives
CTest both). Those read the file (`shared`). A file written by other binaries, or from other sources
of the suite, is not read: outside CTest, or for a build of its own (bench/), `shared` derives what
it needs itself.
"""

import json
import os
import sys

import simhost

FOLDER = os.environ.get("RAV_E2E_FIXTURES")
HERE = os.path.dirname(os.path.abspath(__file__))


def _stats(folder):
    try:
        names = sorted(os.listdir(folder))
    except OSError:
        return []
    found = []
    for name in names:
        try:
            st = os.stat(os.path.join(folder, name))
        except OSError:
            continue
        if os.path.isfile(os.path.join(folder, name)):
            found.append([name, st.st_size, st.st_mtime_ns])
    return found


def identity():
    """What a derivation depends on: the binaries it ran and the scripts and files of the harness
    and of the running script's folder."""
    main = os.path.dirname(os.path.abspath(getattr(sys.modules.get("__main__"), "__file__", HERE) or HERE))
    return {"bin": [os.path.abspath(simhost.BIN), _stats(simhost.BIN)],
            "sources": [_stats(HERE), [main, _stats(main)]]}


def _path(name):
    return os.path.join(FOLDER, name + ".json") if FOLDER else None


def write(name, derive):
    """Derives the fixture `name` (`derive()`, a JSON value) and writes it for the entries that read
    it; returns it."""
    value = derive()
    path = _path(name)
    if path:
        os.makedirs(FOLDER, exist_ok=True)
        scratch = "%s.%d" % (path, os.getpid())
        with open(scratch, "w") as f:
            json.dump({"identity": identity(), "value": value}, f)
        os.replace(scratch, path)
    return value


def shared(name, derive):
    """The fixture `name` as its setup entry wrote it for these binaries and sources, else derived
    here (`derive()`)."""
    path = _path(name)
    if path and os.path.exists(path):
        try:
            with open(path) as f:
                kept = json.load(f)
        except (OSError, ValueError):
            kept = None
        if isinstance(kept, dict) and kept.get("identity") == json.loads(json.dumps(identity())):
            return kept["value"]
    return derive()
