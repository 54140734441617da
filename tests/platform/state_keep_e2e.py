"""The simulated hosts keep what they answer: a state holding a member of the wrong type is refused
with one line naming it."""

import os

import e2ecase
import simhost as sh


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def status(r):
    return r.json()["Controllers"][0]["Command Status"]["Status"]


def place_value(doc, place, name, value):
    """Puts `value` at the place ("drives[].revertTo": the first item of a list, made when missing;
    "spdmSlots.*": a member "k") under `name`, or as the item itself when `name` is None."""
    steps = place.split(".") if place else []
    at = doc
    for i, step in enumerate(steps):
        last = i == len(steps) - 1 and name is None
        if step == "*":
            if last:
                at["k"] = value
                return
            at = at.setdefault("k", {})
        elif step.endswith("[]"):
            items = at.setdefault(step[:-2], [])
            if last:
                items[:1] = [value]
                return
            if not items:
                items.append({})
            at = items[0]
        else:
            at = at.setdefault(step, {})
    at[name] = value


# Members read as one type: (host, place below a controller or an adapter, name, type).
MEMBERS = [
    ("host", "alarm", "present", bool),
    ("host", "profile", "laneSpeedReboot", bool),
    ("host", "profile", "spdmResetAfterChange", bool),
    ("host", "profile", "autoParamsAfterReboot", bool),
    ("host", "profile", "oobAfterReboot", bool),
    ("host", "profile.lanes[]", "disabled", bool),
    ("host", "profile.diagResults[]", None, dict),
    ("host", "profile.diagResults[]", "failed", bool),
    ("host", "profile.linkConfig.configs[].widths[]", None, int),
    ("host", "spdmSlots.*", "sealed", bool),
    ("host", "spdmSlots.*", "csrPending", bool),
    ("host", "", "security", dict),
    ("host", "security", "ekm", bool),
    ("host", "spares[]", "revertible", bool),
    ("host", "spares[]", "enclosureAffinity", bool),
    ("host", "foreignConfigs[].spares[]", "revertible", bool),
    ("host", "foreignConfigs[].spares[]", "enclosureAffinity", bool),
    ("host", "drives[]", "revertTo", dict),
    ("host", "drives[].revertTo", "replaced", bool),
    ("host", "drives[].revertTo", "spare", dict),
    ("host", "drives[].revertTo.spare", "revertible", bool),
    ("host", "drives[].revertTo.spare", "enclosureAffinity", bool),
    ("host", "snapdumps[].time[]", None, int),
    ("host", "battery.gasGauge.*", None, int),
    ("driver", "", "powerCycle", bool),
    ("driver", "psoc", "started", bool),
    ("driver", "psoc", "verifyFails", bool),
    ("driver", "psoc", "reserved", bool),
    ("driver", "psoc.apps[]", None, dict),
    ("driver", "psoc.apps[]", "valid", bool),
    ("driver", "psoc.apps[]", "active", bool),
    ("driver", "security", "pendingExport", str),
    ("driver", "topology.devices[]", "kind", str),
]

# Values of each JSON type but the one a member has.
WRONG = {bool: ([], {}, "x", 1, None), dict: ([], "x", 1, True, None), int: ([], {}, "x", True, None),
         str: ([], {}, 1, True, None)}

TYPE_WORDS = {bool: "true or false", dict: "an object", int: "a number", str: "a text"}


class WrongTypes(e2ecase.Case):
    shards = 3

    @e2ecase.cases(MEMBERS, key=lambda row: "%s %s %s" % (row[0], row[1], row[2] or "items"))
    def test_a_member_of_the_wrong_type_is_refused(self, host, place, name, kind):
        folder = sh.scratch_dir("ravcli-types-")
        paths = {"host": os.path.join(folder, "host.json"), "driver": os.path.join(folder, "driver.json")}
        for value in WRONG[kind]:
            with self.subTest(value=value):
                # /c1 on the RAID host; without RAID controllers the adapter is /c0.
                state = {"controllers": [{"id": 0}, {"id": 1}] if host == "host" else []}
                driver = {"driver": {"sleepPerMille": 0}, "adapters": [{"ioc": 0}]}
                place_value(state["controllers"][1] if host == "host" else driver["adapters"][0], place, name, value)
                sh.write_state(paths["host"], state)
                sh.write_state(paths["driver"], driver)
                text = read_bytes(paths[host])
                r = sh.run(["/c1" if host == "host" else "/c0", "show", "J", "nolog"], state_path=paths["host"],
                           driver=sh.BUILTIN, env={"QXDRV_SIM_STATE": paths["driver"]})
                self.assertEqual("Failure", status(r), r.stdout)
                lines = [line for line in r.stderr.splitlines() if line.startswith("simulated")]
                self.assertEqual(1, len(lines), r.stderr)
                prefix = "simulated host" if host == "host" else "simulated driver"
                self.assertTrue(lines[0].startswith("%s: %s: " % (prefix, paths[host])), lines[0])
                named = '"%s"' % name if name else [s for s in place.split(".") if s != "*"][-1].rstrip("[]")
                self.assertIn(named, lines[0])
                self.assertTrue(lines[0].endswith("is not " + TYPE_WORDS[kind]), lines[0])
                self.assertEqual(text, read_bytes(paths[host]))


if __name__ == "__main__":
    e2ecase.main()
