"""Today's built-in host through the real binary: its event log runs forward and names the drives
where they are, each VD has its own NAA id and the creation time its "Created VD" event gives, also
one just made, and a clock set says how long the controller has run since it started."""

import datetime
import json
import os

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

EPOCH_2000 = datetime.datetime(2000, 1, 1)
# Stamps from here on count seconds since the controller's start.
BOOT_RELATIVE = 0xFF000000


class Shared:
    """The built-in hosts in one folder, created by the first run."""

    def __init__(self, case):
        folder = case.scratch("ravcli-builtin-times-")
        self.state = os.path.join(folder, "simhost.json")
        self.env = {"QXDRV_SIM_STATE": os.path.join(folder, "qxdrvsim.json"), "TZ": "UTC"}

    def run(self, words):
        r = sh.run(words.split() + ["J"], state=sh.BUILTIN, state_path=self.state, env=self.env, driver=sh.BUILTIN)
        assert "Sanitizer" not in r.stderr and "runtime error" not in r.stderr, r.stderr[-2000:]
        return r


def created(stamp):
    """The creation date and time texts of a creation stamp (seconds since 2000)."""
    t = EPOCH_2000 + datetime.timedelta(seconds=stamp)
    hour = 12 if t.hour % 12 == 0 else t.hour % 12
    return t.strftime("%d-%m-%Y"), "%02d:%02d:%02d %s" % (hour, t.minute, t.second, "PM" if t.hour > 11 else "AM")


class SeedLog(e2ecase.Case):
    def test_the_seed_log_runs_forward_and_names_the_drive_of_the_slot(self):
        h = Shared(self)
        r = h.run("/c0 show")
        for c in r.state["controllers"]:
            with self.subTest(controller=c["id"]):
                stamps = [e["timeStamp"] for e in c["events"] if e["timeStamp"] < BOOT_RELATIVE]
                self.assertEqual(sorted(stamps), stamps)
        drive = self.answer(h.run("/c0/e252/s5 show"))["Response Data"]["Drive Information"][0]
        removed = [e["description"] for e in r.state["controllers"][0]["events"] if e["code"] == 112]
        self.assertEqual(["Removed: PD %02x(e252/s5)" % drive["DID"]], removed)


class VdIdentity(e2ecase.Case):
    def properties(self, h, ctrl="/c0"):
        data = self.answer(h.run(ctrl + "/vall show all"))["Response Data"]
        return {int(k[2:-len(" Properties")]): v for k, v in data.items() if k.endswith(" Properties")}

    def creation_events(self, r, ctrl=0):
        return {int(e["description"].split()[-1]): e["timeStamp"] for e in r.state["controllers"][ctrl]["events"]
                if e["code"] == 138}

    def test_each_vd_has_its_own_naa_id_and_the_time_it_was_made(self):
        h = Shared(self)
        r = h.run("/c0 add vd r1 drives=251:0-1")
        self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
        made = self.creation_events(r)
        self.assertEqual({0, 1, 2, 3}, set(made))
        props = self.properties(h)
        self.assertEqual({0, 1, 2, 3}, set(props))
        naa = [p["SCSI NAA Id"] for p in props.values()]
        self.assertEqual(len(naa), len(set(naa)), naa)
        for vd, p in props.items():
            with self.subTest(vd=vd):
                self.assertEqual(created(made[vd]), (p["Creation Date"], p["Creation Time"]))
                self.assertEqual("6", p["SCSI NAA Id"][0])
        # The other controller's VD is told apart from /c0's of the same target id.
        other = self.properties(h, "/c1")
        self.assertEqual(created(self.creation_events(r, 1)[0]), (other[0]["Creation Date"], other[0]["Creation Time"]))
        self.assertNotIn(other[0]["SCSI NAA Id"], naa)

    def test_an_imported_vd_brings_its_identity_or_is_made_at_the_import(self):
        h = Shared(self)
        state = h.run("/c0 show").state
        (naa,) = [ld["naaId"] for f in state["controllers"][0]["foreignConfigs"] for ld in f["logicalDrives"]]
        bare = json.loads(json.dumps(state))
        del bare["controllers"][0]["foreignConfigs"][0]["logicalDrives"][0]["naaId"]
        for name, host, expected in (("its own", state, naa), ("none of its own", bare, None)):
            with self.subTest(name):
                r = sh.run("/c0/fall import J".split(), state=host, state_path=h.state, env=h.env, driver=sh.BUILTIN)
                self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
                (imported,) = [e["timeStamp"] for e in r.state["controllers"][0]["events"] if e["code"] == 219]
                props = self.properties(h)
                (vd,) = set(props) - {0, 1, 2}
                made = props[vd]
                if expected is None:
                    self.assertEqual(created(imported), (made["Creation Date"], made["Creation Time"]))
                    self.assertEqual("6", made["SCSI NAA Id"][0])
                else:
                    self.assertEqual(expected, made["SCSI NAA Id"])
                    self.assertEqual(created(int(expected[16:24], 16)), (made["Creation Date"], made["Creation Time"]))
                self.assertNotIn(made["SCSI NAA Id"], [p["SCSI NAA Id"] for n, p in props.items() if n != vd])


class ClockSet(e2ecase.Case):
    # A host clock that stands (UTC): the controllers' clocks run with it.
    NOW = datetime.datetime(2027, 1, 5, 12, 0, 0)
    # (case, controller, commands before, seconds the clock then moves on, the seconds since power
    # on, None for those the start in the seed log gives)
    ROADS = [
        ("the_start_of_the_seed_log", 0, [], 0, None),
        ("a_restart", 0, ["/c0 restart"], 600, 638),
        ("a_start_after_a_shutdown", 1, ["/c1 shutdown", "/c1 show"], 300, 338),
    ]

    @e2ecase.cases(ROADS)
    def test_a_clock_set_says_the_seconds_since_the_controller_started(self, name, ctrl, before, moved, seconds):
        h = Shared(self)
        state = h.run("/c%d show" % ctrl).state
        now_ms = int((self.NOW - datetime.datetime(1970, 1, 1)).total_seconds()) * 1000
        state["simClock"] = {"step": 0, "nowMs": now_ms}
        sh.write_state(h.state, state)
        for words in before:
            self.assertEqual("Success", self.outcome(h.run(words))[0], words)
        with open(h.state) as f:
            state = json.load(f)
        state["simClock"]["nowMs"] += moved * 1000
        sh.write_state(h.state, state)
        if seconds is None:
            # The start's clock was established so many seconds after power on, at its stamp.
            start = [e for e in state["controllers"][ctrl]["events"] if e["code"] == 44][-1]
            said = int(start["description"].split("(")[1].split()[0])
            seconds = said + int((self.NOW - EPOCH_2000).total_seconds()) + moved - start["timeStamp"]
        self.assertEqual("Success", self.outcome(h.run("/c%d set time=20270105 12:00:00" % ctrl))[0])
        text = self.answer(h.run("/c%d show events type=latest=1" % ctrl), 0)["Response Data"]["Text"]
        (described,) = [line for line in text if line.startswith("Event Description: ")]
        self.assertEqual("Event Description: Time established as 01/05/27 12:00:00; (%d seconds since power on)"
                         % seconds, described)


if __name__ == "__main__":
    e2ecase.main()
