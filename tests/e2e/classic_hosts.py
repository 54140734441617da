"""The classic hosts: the RAID host and the driver host many tests were written on, kept as files of
their own so that the built-in default hosts may change.

`classic_host()`: two RAID-family controllers, the first with one enclosure of twelve drives, a
RAID 5 drive group carrying two VDs, a degraded RAID 1 with a missing drive, a global and a
dedicated hot spare and a JBOD drive; the second with the extended array layout and OEM wording.
`classic_driver()`: one IT adapter without drives or enclosures. Each call gives a fresh copy.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
HOST_FILE = os.path.join(HERE, "classic_host.json")
DRIVER_FILE = os.path.join(HERE, "classic_driver.json")


def _load(path):
    with open(path) as f:
        return json.load(f)


def classic_host():
    return _load(HOST_FILE)


def classic_driver():
    """The classic driver host; its platform waits (sleepPerMille) instant, as every run's."""
    driver = _load(DRIVER_FILE)
    driver["driver"]["sleepPerMille"] = 0
    return driver


def classic_env(folder):
    """Environment entries that run the program on the classic hosts, as state files in `folder`
    (written when missing)."""
    env = {"QUARRIX_SIM_STATE": os.path.join(folder, "simhost.json"),
           "QXDRV_SIM_STATE": os.path.join(folder, "qxdrvsim.json")}
    for path, make in ((env["QUARRIX_SIM_STATE"], classic_host), (env["QXDRV_SIM_STATE"], classic_driver)):
        if not os.path.exists(path):
            with open(path, "w") as f:
                json.dump(make(), f, indent=2)
    return env
