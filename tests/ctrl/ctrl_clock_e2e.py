"""The controller clock past 2038, through the real binary: the firmware counts unsigned 32-bit
seconds from 2000-01-01 (to 2136-02-07 06:28:15), and every text made of such a count (the full
report's date line and scheduled tasks, the event records' times, the battery's learn schedule)
shows the date it counts to; the clock set, the patrol-read start and the learn start take such
dates, and the simulated firmware refuses a time past its count."""

import datetime
import struct

import e2ecase
from e2ecase import cases, expect
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

UTC = {"TZ": "UTC"}
EPOCH = datetime.datetime(2000, 1, 1)
NOW_MS = 1767225600000  # the host clock, standing (2026-01-01)
BOOT_RELATIVE = 0xFF000000  # event stamps from here on count seconds since the controller's start

TIMES = [
    ("last second of a signed 32-bit time_t", datetime.datetime(2038, 1, 19, 3, 14, 7)),
    ("first second past it", datetime.datetime(2038, 1, 19, 3, 14, 8)),
    ("2040", datetime.datetime(2040, 1, 1, 0, 0, 0)),
    ("after the 2100 February without a leap day", datetime.datetime(2100, 3, 1, 12, 30, 45)),
    ("2135", datetime.datetime(2135, 1, 1, 0, 0, 0)),
    ("last second the clock holds", datetime.datetime(2136, 2, 7, 6, 28, 15)),
]


def fw_seconds(at):
    return int((at - EPOCH).total_seconds())


def asctime(at):
    return at.strftime("%a %b ") + "%2d" % at.day + at.strftime(" %H:%M:%S %Y")


def clock_host(at):
    """A controller whose clock stands at `at`, with its schedules and battery learn due then and,
    where an event stamp can hold it, a clock-set event of that moment."""
    seconds = fw_seconds(at)
    c = sh.controller(0, enclosures=[sh.enclosure(252)], drives=[sh.drive(0, 0)])
    c["profile"]["controllerTime"] = {"year": at.year, "month": at.month, "day": at.day, "hour": at.hour,
                                      "minute": at.minute, "second": at.second}
    c["profile"]["patrolRead"] = {"nextStart": seconds, "interval": 604800}
    c["profile"]["consistencyCheck"] = {"mode": 1, "nextStart": seconds, "interval": 604800}
    c["battery"] = {"type": 5, "nextLearnTime": seconds, "autoLearnMode": 0}
    if seconds < BOOT_RELATIVE:
        c.update(sh.events(sh.event(code=0x0409, time_stamp=seconds, arg_type=19, data=struct.pack("<II", seconds, 0),
                                    description="Controller time set")))
    state = sh.host(c)
    state["simClock"] = {"step": 0, "nowMs": NOW_MS}
    return state


def response(r):
    return r.json()["Controllers"][0]["Response Data"]


class ClockTexts(e2ecase.Case):
    @cases(TIMES)
    def test_texts_of_the_clock(self, name, at):
        state = clock_host(at)
        r = sh.run(["/c0", "show", "time", "J"], state=state, env=UTC)
        expect(name + ": show time", (r.code, response(r)["Controller Properties"][0]["Value"]),
               (0, at.strftime("%Y/%m/%d %H:%M:%S")))
        r = sh.run(["/c0", "show", "all", "J"], state=state, env=UTC)
        data = response(r)
        hour = at.strftime("%m/%d/%Y, %H:00:00")
        expect(name + ": show all", (r.code, data["Basics"]["Current Controller Date/Time"],
                                     [data["Scheduled Tasks"][k] for k in ("Next Consistency check launch",
                                                                           "Next Patrol Read launch",
                                                                           "Next Battery Learn")]),
               (0, at.strftime("%m/%d/%Y, %H:%M:%S"), [hour] * 3))
        r = sh.run(["/c0/bbu", "show", "learn", "J"], state=state, env=UTC)
        rows = {row["Property"]: row["Value"] for row in response(r)["BBU Learn"]}
        expect(name + ": battery learn", (r.code, rows.get("Schedule Time")),
               (0, "%s, %s %d, %d at %s" % (at.strftime("%a").upper(), at.strftime("%B"), at.day, at.year,
                                             at.strftime("%H:%M:%S"))))
        if fw_seconds(at) < BOOT_RELATIVE:
            r = sh.run(["/c0", "show", "events"], state=state, env=UTC)
            text = "Time: %s\n" % asctime(at)
            expect(name + ": event record and its time argument", (r.code, r.stdout.count(text)), (0, 2))


class ClockSettings(e2ecase.Case):
    @cases(TIMES)
    def test_settings_of_the_clock(self, name, at):
        state = clock_host(datetime.datetime(2026, 1, 1))
        r = sh.run(["/c0", "set", "time=" + at.strftime("%Y%m%d"), at.strftime("%H:%M:%S"), "J"], state=state,
                   env=UTC)
        expect(name + ": set time", r.code, 0)
        r = sh.run(["/c0", "show", "time", "J"], state=r.state, env=UTC)
        expect(name + ": the time set", response(r)["Controller Properties"][0]["Value"],
               at.strftime("%Y/%m/%d %H:%M:%S"))
        # The learn start is the next Monday 02:00 on the controller's clock.
        r = sh.run(["/c0/bbu", "set", "learnstarttime=mon", "2", "J"], state=r.state, env=UTC)
        monday = (at + datetime.timedelta(days=(7 - at.weekday()) % 7 or 7)).replace(hour=2, minute=0, second=0)
        if at.weekday() == 0 and at.hour < 2:
            monday = at.replace(hour=2, minute=0, second=0)
        if fw_seconds(monday) <= 0xFFFFFFFF:
            expect(name + ": learn start", (r.code, r.state["controllers"][0]["battery"]["nextLearnTime"]),
                   (0, fw_seconds(monday)))
        r = sh.run(["/c0", "set", "patrolread", "starttime=" + at.strftime("%Y/%m/%d"), "%d" % at.hour, "J"],
                   state=r.state, env=UTC)
        record = bytes.fromhex(r.state["controllers"][0]["profile"]["patrolReadRecord"])
        expect(name + ": patrol-read start", (r.code, struct.unpack_from("<I", record, 196)[0]),
               (0, fw_seconds(at.replace(minute=0, second=0))))

    def test_a_time_past_the_count_is_refused(self):
        r = sh.run(["/c0", "set", "time=21360207", "06:28:16", "J"], state=clock_host(datetime.datetime(2026, 1, 1)),
                   env=UTC)
        status = r.json()["Controllers"][0]["Command Status"]
        expect("refused", (r.code, status["Status"], status["Detailed Status"][0]["ErrCd"]), (255, "Failure", 3))
        r = sh.run(["/c0", "set", "patrolread", "starttime=2136/02/07", "07", "J"],
                   state=clock_host(datetime.datetime(2026, 1, 1)), env=UTC)
        expect("patrol-read start past the count", r.code != 0, True)


if __name__ == "__main__":
    e2ecase.main()
