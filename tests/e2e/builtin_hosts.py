"""The built-in hosts as they stood when the tests on them were written, frozen as files of their own
so that the built-in default hosts may change.

`builtin_2026_host()`: the RAID host (two RAID-family controllers: /c0 with two enclosures of 36
drives, /c1 a smaller one). `builtin_2026_driver()`: the driver host (the IT adapter and the IR3
adapter). Each call gives a fresh copy. A run that names no host meets these (simhost.start);
`simhost.BUILTIN` asks for today's built-in hosts instead.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
HOST_FILE = os.path.join(HERE, "builtin_2026_host.json")
DRIVER_FILE = os.path.join(HERE, "builtin_2026_driver.json")

_texts = {}


def _text(path):
    if path not in _texts:
        with open(path) as f:
            _texts[path] = f.read()
    return _texts[path]


def builtin_2026_host_text():
    """The frozen RAID host as the text of a state file."""
    return _text(HOST_FILE)


def builtin_2026_driver_text():
    """The frozen driver host as the text of a state file."""
    return _text(DRIVER_FILE)


def builtin_2026_host():
    return json.loads(builtin_2026_host_text())


def builtin_2026_driver():
    return json.loads(builtin_2026_driver_text())
