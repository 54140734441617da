"""Controller settings (/cx set <property>=<value>) through the real binary on fixture hosts:
switches, BIOS settings, alarm, rates, supported-only switches, controller time and the two
schedules. Per family a table of cases: rows and exit status, what the controller kept, the
refusals, profiles without the capability and firmware failures from fault rules.
"""
import calendar
import json
import time

import e2ecase
from ctrlset_fixture import *  # noqa: F401,F403


def clock(a):
    return (a.run.state or {}).get("controllers", [{}])[0].get("profile", {}).get("controllerTime")


def many_vds(n, cc_on=False):
    arrays = (n + 15) // 16
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=32)],
                      drives=[sh.drive(i, i, state="online") for i in range(2 * arrays)],
                      arrays=[sh.array(k, [2 * k, 2 * k + 1]) for k in range(arrays)],
                      logical_drives=[sh.logical_drive(t, t // 16, blocks=1000000, start_block=1000000 * (t % 16))
                                      for t in range(n)])
    c["profile"]["limits"] = {"maxLds": 255}
    if cc_on:
        c["profile"]["ccScheduleRecord"] = (b"\x01" + bytes(167)).hex()
    return sh.host(c)


# A controller with the rate capabilities.
rated = host_with(caps=["supportCcRate"], info_bytes={"1920": "0400"})

# On/off switches staged in the controller properties: (words, label, byte, mask, set after on).
SWITCHES = [
    ("bootwithpinnedcache", "Boot With Pinned Cache", 33, 0x08, True),
    ("ocr", "Online Controller Reset", 33, 0x04, False),
    ("activityforlocate", "Activity For Locate", 33, 0x80, True),
    ("autorebuild", "AutoRebuild", 19, 0xFF, False),
    ("cachebypass", "Cache By Pass", 33, 0x40, False),
    ("usefdeonlyencrypt", "Use FDE Only Encrypt", 32, 0x08, True),
    ("prcorrectunconfiguredareas", "PR Correct UnConfigured Areas", 32, 0x04, True),
    ("loadbalancemode", "Load Balance", 29, 0xFF, False),
    ("eghs state", "EmergencyGHS", 34, 0x04, True),
    ("sgpioforce", "SGPIOFORCE ", 34, 0x20, True),
    ("supportssdpatrolread", "SUPPORTSSDPATROLREAD ", 32, 0x40, True),
    ("batterywarning", "BatteryWarning", 20, 0xFF, False),
    ("abortcconerror", "AbortCCOnError", 28, 0xFF, True),
    ("ncq", "NCQ", 32, 0x10, False),
    ("maintainpdfailhistory", "maintainPdFailHistory", 26, 0xFF, True),
    ("restorehotspare", "restoreHot SpareOnInsertion", 24, 0xFF, True),
    ("failPdOnSmartError", "failPdOnSmartError", 34, 0x80, True),
    ("pi import", "PI Import", 34, 0x02, False),
    ("foreignautoimport", "ForeignAutoImport", 33, 0x01, True),
    ("backplane expose", "ExposeEnclDevice", 25, 0xFF, True),
]


class Switches(e2ecase.Case):
    shards = 3

    @e2ecase.cases(SWITCHES)
    def test_switch(self, words, label, at, mask, set_on):
        for value in ("on", "off"):
            a = Answer("%s=%s" % (words, value), host_with())
            stored = bool(bits(a.record("properties"), at, mask))
            expect("switch %s=%s" % (words, value), (a.summary(), stored),
                   ((0, "Success", [(label, value.upper())], []), set_on == (value == "on")))

    def test_switches_staged_in_the_properties(self):
        # Two switches in one command: one properties write carrying both.
        a = Answer("ncq=off cachebypass=on", host_with())
        props = a.record("properties")
        expect("two switches", (a.summary()[:3], a.run.dcmds().count(PROPERTIES_SET), bits(props, 32, 0x10), bits(props, 33, 0x40)),
               ((0, "Success", [("NCQ", "OFF"), ("Cache By Pass", "ON")]), 1, 0x10, 0))
        # The alternate wording names the spare without a blank.
        a = Answer("restorehotspare=on", host_with(oem_id=3))
        expect("restorehotspare OEM 3", a.ok, [("restoreSpareOnInsertion", "ON")])
        # A closing write the controller refuses: one "-" row, no success rows, the code of the refusal.
        a = Answer("ncq=on rebuildrate=20", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=PROPERTIES_SET)]))
        expect("closing write refused", (a.code != 0, a.status.get("Status"), a.ok, a.failed, a.status.get("Description")),
               (True, "Failure", [], [("-", "Failed to set controller properties", 3)], "invalid arguments "))
        a = Answer("ncq=on", host_with(faults=[sh.fault(sh.DCMD, status=116, opcode=PROPERTIES_SET)]))
        expect("closing write needs a reboot", (a.summary(), a.status.get("Description")),
               ((0, "Success", [("NCQ", "ON")], []), "Please reboot the system for the changes to take effect"))
        # Keywords without a setting fail in their own row and write nothing.
        for words, label in (("autoenhancedimport=on", "AUTOENHANCEDIMPORT"), ("spindownhsp=dsbl", "SPINDOWNHSP")):
            a = Answer(words, host_with())
            expect(words, (a.summary(), PROPERTIES_SET in a.run.dcmds()),
                   ((255, "Failure", [], [(label, "Un-supported command", 255)]), False))


class AlarmAndBios(e2ecase.Case):
    def test_alarm_and_bios_record(self):
        # --- The alarm and the BIOS record.
        alarm = {"present": True, "state": 1}
        for value, state_after in (("off", 0), ("on", 1), ("silence", 2)):
            a = Answer("alarm=%s" % value, host_with(alarm=dict(alarm)))
            kept = (a.run.state or {}).get("controllers", [{}])[0].get("alarm", {}).get("state")
            expect("alarm=%s" % value, (a.summary(), kept), ((0, "Success", [("Alarm", value.upper())], []), state_after))
        a = Answer("alarm=on", host_with())
        expect("alarm without hardware", (a.code != 0, [f[:2] for f in a.failed]), (True, [("Alarm", "setalarmState failed")]))

        a = Answer("bios state=on abs=on", host_with())
        bios = a.record("bios")
        expect("bios state and abs", (a.summary(), a.run.dcmds().count(BIOS_SET), PROPERTIES_SET in a.run.dcmds(),
                                      bios[2], bios[10], sum(bios) % 256),
               ((0, "Success", [("Auto Select Boot Logical Drive", "ON"), ("BIOS", "ON")], []), 2, False, 0, 1, 0))
        # BIOS boot modes: (words, stored mode, shown).
        for words, mode, shown in (("bios mode=soe", 0, "SOE"), ("bios mode=be", 1, "PE"), ("bios mode=hcoe", 2, "IE"),
                                   ("bios mode=hsm", 3, "SME"), ("soe=off", 1, None), ("ie=on", 2, None)):
            a = Answer(words, host_with())
            expect(words, (a.code, a.record("bios")[3]), (0, mode))
            if shown:
                expect(words + " row", a.ok, [("BIOS Mode", shown)])
        for number, want in (("64", (0, [("Device Exposure", "64")], [])),
                             ("65", (255, [], [("Device Exposure", "MaxLDs supported by the Controller is 64", 255)])),
                             ("256", (255, [], [("Device Exposure", "Valid range for  Maximum device is from 0 to 255", 255)]))):
            a = Answer("bios deviceexposure=%s" % number, host_with())
            expect("deviceexposure=%s" % number, (a.code, a.ok, a.failed), want)
        a = Answer("bios state=off", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=BIOS_GET)]))
        expect("bios record unreadable", (a.code, a.failed), (3, [("BIOS", "setbiosStatus failed", 3)]))


class Rates(e2ecase.Case):
    def test_rates_intervals_and_counts(self):
        # --- Rates, intervals and counts: (words, label, shown, byte, width, value stored).
        RATES = [
            ("rebuildrate=100", "Rebuildrate", "100%", 8, 1, 100),
            ("rebuildrate=030", "Rebuildrate", "30%", 8, 1, 30),
            ("prrate=050", "Patrol Read Rate", "050%", 9, 1, 50),
            ("bgirate=0", "BGI Rate", "0%", 10, 1, 0),
            ("ccrate=30", "CC Rate", "30%", 11, 1, 30),
            ("reconrate=45", "ReconRate", "45%", 12, 1, 45),
            ("cacheflushint=255", "Cache Flush Interval", "255", 13, 1, 255),
            ("spinupdrivecount=4", "Spin Up Drive Count", "4", 14, 1, 4),
            ("spinupdelay=255", "Spin Up Delay", "255 second(s)", 15, 1, 255),
            ("coercion=2", "Coercion Mode", "2", 17, 1, 2),
            ("smartpollinterval=65535", "SmartPollInterval", "65535 second(s)", 2, 2, 65535),
            ("eccbucketsize=255", "EccBucketSize", "255", 21, 1, 255),
            ("eccbucketleakrate=1440", "EccBucketLeakRate", "1440 minutes", 22, 2, 1440),
            ("backplane mode=3", "BackPlaneState", "disable both auto detect", 30, 1, 3),
        ]
        for words, label, shown, at, width, value in RATES:
            a = Answer(words, rated)
            rec = a.record("properties")
            expect(words, (a.summary(), int.from_bytes(rec[at:at + width], "little")),
                   ((0, "Success", [(label, shown)], []), value))
        # Refusals: (words, label, message); nothing is staged, so nothing is written.
        REFUSED = [
            ("rebuildrate=101", "Rebuildrate", "range 0<=val<=100"),
            ("prrate=101", "Patrol Read Rate", "Valid range for Patrol read rate is from 0 to 100"),
            ("bgirate=200", "BGI Rate", "Valid range for Background initialization rate is from 0 to 100"),
            ("ccrate=101", "CC Rate", "Valid range for Check Consistency  is from 0 to 100"),
            ("reconrate=101", "ReconRate", "Valid range for Reconstruction is from 0 to 100"),
            ("cacheflushint=256", "Cache Flush Interval", "Valid range for Cache flush interval is from 0 to 255"),
            ("spinupdrivecount=5", "Spin Up Drive Count", "Valid range for spinup drive count is from 0 to 4"),
            ("spinupdelay=256", "Spin Up Delay", "Valid range for Spin up delay is from 0 to 255"),
            ("coercion=3", "Coercion Mode", "Valid range for Coercion mode is from 0 to 2"),
            ("smartpollinterval=-1", "SmartPollInterval", "Valid range for SmartPollInterval is from 0 to 65535"),
            ("eccbucketsize=256", "EccBucketSize", "Valid range for ECC Bucket size is from 0 to 255"),
            ("eccbucketleakrate=65536", "EccBucketLeakRate", "Valid range for ECC Bucket Leake is from 0 to 65535"),
            ("backplane mode=4", "BackPlaneState", "Accetped value are 0,1,2 and 3"),
            ("backplane mode=256", "BackPlaneState", "Accetped value are 0,1,2 and 3"),
        ]
        for words, label, message in REFUSED:
            a = Answer(words, rated)
            expect(words, (a.summary(), PROPERTIES_SET in a.run.dcmds()), ((255, "Failure", [], [(label, message, 255)]), False))
        # The controller's count limit is 16 bits, the field one byte: a count above 255 is refused.
        a = Answer("spinupdrivecount=256", host_with(info_bytes={"1920": "0002"}))
        expect("spin-up count above the field", a.failed,
               [("Spin Up Drive Count", "Valid range for spinup drive count is from 0 to 255", 255)])
        a = Answer("ccrate=30", host_with())
        expect("ccrate without capability", a.failed, [("CC Rate", "Operation not supported", 255)])
        a = Answer("reconrate=200", host_with(oem_id=3))
        expect("reconrate OEM 3", a.failed, [("TransRate", "Valid range for Transformation is from 0 to 100", 255)])
        # One refused rate does not stop the other; the command fails as a whole.
        a = Answer("rebuildrate=30 bgirate=200", host_with())
        expect("one of two refused", (a.summary(), a.record("properties")[8]),
               ((255, "Failure", [("Rebuildrate", "30%")],
                 [("BGI Rate", "Valid range for Background initialization rate is from 0 to 100", 255)]), 30))
        # What was set shows in the next run's property show.
        state = rated
        for words, show, want in (("rebuildrate=42", "rebuildrate", "42%"), ("eccbucketsize=9", "eccbucketsize", "9")):
            a = Answer(words, state)
            r = sh.run(["/c0", "show", show, "J"], state=a.run.state)
            rows = json.loads(r.stdout)["Controllers"][0].get("Response Data", {}).get("Controller Properties", [])
            expect("show after " + words, [row["Value"] for row in rows], [want])


# Settings the controller must declare: (words, capability, label, byte, mask, set when on, refusal).
GATED = [
    ("unmap", "ldSupportScsiUnmap", "Scsi Unmap", 36, 0x20, False,
     "Controller does not support enable/disable Scsi Unmap"),
    ("largeiosupport", "supportLargeIo", "Large IO Support", 36, 0x01, True,
     "Controller does not support enable/disable Large IO Support"),
    ("largeqd", "supportLargeQd", "Large Queue Depth", 36, 0x02, True,
     "Controller does not support enable/disable Large Queue Depth"),
    ("parityreadcachebypass", "supportParityReadCacheBypass", "Parity Read Cache bypass", 36, 0x80, True,
     "Controller does not support Parity Read Cache bypass"),
    ("flushwriteverify", "supportFlushWriteVerify", "Flush write verify", 35, 0x01, True,
     "Controller does not support write verify during cache flush"),
    ("immediateio", "supportDisableImmediateIo", "Immediate IO", 35, 0x02, False,
     "Controller does not support enable/disable Legacy ImmeditateIO"),
    ("driveactivityled", "supportDrvActivityLedSetting", "Drive Activity LED", 35, 0x40, True,
     "Controller does not support Drive activity LED setting"),
    ("limitMaxRateSATA", "pdSupportMaxRateSata", "LimitMaxRateSATAto3G", 35, 0x20, True,
     "Controller does not support LimitMaxRateSATAto3G"),
    ("sesmonitoring", "supportSesMonitoring", "SesMonitoring", 35, 0x80, False,
     "Controller does not support sesMonitoring"),
    ("eghs smarter", "supportEmergencySpares", "EmergencySmarter", 34, 0x10, True,
     "Controller doesn't support Emergency Spare"),
    ("configautobalance", "supportConfigAutoBalance", "CONFIGAUTOBALANCE", 34, 0x40, True,
     "Configuration autobalance is not supported "),
    ("pi state", "supportPi", "Enable PI", 34, 0x01, True, "Controller does not support Data Protection"),
]


class GatedSettings(e2ecase.Case):
    shards = 3

    @e2ecase.cases(GATED)
    def test_setting(self, words, cap, label, at, mask, set_on, refusal):
        for value in ("on", "off"):
            a = Answer("%s=%s" % (words, value), host_with(caps=[cap]))
            expect("%s=%s" % (words, value), (a.summary(), bool(bits(a.record("properties"), at, mask))),
                   ((0, "Success", [(label, value.upper())], []), set_on == (value == "on")))
        a = Answer("%s=on" % words, host_with())
        expect("%s without %s" % (words, cap), (a.summary(), PROPERTIES_SET in a.run.dcmds()),
               ((255, "Failure", [], [(label, refusal, 255)]), False))

    def test_ld_limit_and_jbod_write_cache(self):
        # The LD limit: both spellings of the maximum set the bit; the default clears it.
        for words, want in (("ldlimit=max", 0x08), ("ldlimit=maximum", 0x08), ("ldlimit=default", 0)):
            a = Answer(words, host_with(caps=["extendedLd"]))
            expect(words, (a.code, bits(a.record("properties"), 35, 0x08)), (0, want))
        a = Answer("ldlimit=max", host_with())
        expect("ldlimit without extension", a.failed, [("LDLimit", "Unsupported", 255)])
        for words, mode in (("jbodwritecache=on", 1), ("jbodwritecache=off", 2), ("jbodwritecache=default", 0)):
            a = Answer(words, host_with(caps=["supportJbodWriteCache"], info_bytes=None))
            expect(words, (a.code, a.record("properties")[60]), (0, mode))
        a = Answer("maintenance mode=nodevices", host_with(caps=["supportMaintenanceMode"]))
        expect("maintenance nodevices", (a.summary(), (a.run.state or {})["controllers"][0].get("maintenanceMode")),
               ((0, "Success", [("Maintenance Mode", "NODEVICES")], []), 1))
        a = Answer("maintenance mode=normal", host_with())
        expect("maintenance unsupported", (a.failed, MAINTENANCE_SET in a.run.dcmds()),
               ([("Maintenance Mode", "Controller don't support Maintenance mode", 255)], False))


class RecordBesideStaged(e2ecase.Case):
    def test_key_writing_its_own_record_beside_a_staged_one(self):
        # --- A key that writes its own record beside a staged one: both reach the controller.
        a = Answer("ncq=off bios mode=be", host_with())
        expect("staged beside bios mode", (a.code, bits(a.record("properties"), 32, 0x10), a.record("bios")[3]), (0, 0x10, 1))


class ControllerTime(e2ecase.Case):
    def test_controller_time(self):
        # --- Controller time, TZ pinned.


        a = Answer("time=20250301 22:05:09 rebuildrate=30", host_with(), env=UTC)
        expect("explicit time", (a.summary(), clock(a)),
               ((0, "Success", [("Time", "2025/03/01 22:05:09"), ("Rebuildrate", "30%")], []),
                {"year": 2025, "month": 3, "day": 1, "hour": 22, "minute": 5, "second": 9}))
        before = time.gmtime()
        a = Answer("time=SystemTime", host_with(), env=UTC)
        kept = clock(a) or {}
        got = calendar.timegm((kept.get("year", 0), kept.get("month", 0), kept.get("day", 0), kept.get("hour", 0),
                               kept.get("minute", 0), kept.get("second", 0)))
        expect("systemtime", (a.code, a.ok[0][0] if a.ok else None, abs(got - calendar.timegm(before)) < 60), (0, "systemtime", True))
        # Refused before anything is sent: (words, rows).
        for words, rows in (("time=250301 22:05:09", [("Time", "Year should be greater than or equal to 2000", 255),
                                                      ("Time", "CTRL_TIME_SET failed", 255)]),
                            ("time=21000229 00:00:00", [("Time", "Invalid Time", 255)]),
                            ("time=20250230 10:00:00", [("Time", "Invalid Time", 255)]),
                            ("time=20251340 25:61:61", [("Time", "Invalid Time", 255)]),
                            ("time=20250301 24:00:00", [("Time", "Invalid Time", 255)]),
                            ("time=20250301 23:60:00", [("Time", "Invalid Time", 255)])):
            a = Answer(words, host_with(), env=UTC)
            expect(words, (a.code, a.failed, TIME_SET in a.run.dcmds()), (255, rows, False))
        a = Answer("time=20240229 23:59:59", host_with(), env=UTC)
        expect("leap day", a.ok, [("Time", "2024/02/29 23:59:59")])
        a = Answer("time=20250301 22:05:09", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=TIME_SET)]), env=UTC)
        expect("time refused by the firmware", (a.code, a.failed), (255, [("Time", "CTRL_TIME_SET failed", 3)]))


class PatrolReadSchedule(e2ecase.Case):
    def test_patrol_read_schedule(self):
        # --- Patrol read (208-byte record: mode 0, concurrent 1, options 2, count 3, ids from 4, start 196, delay 200).
        pr_host = host_with(vds=3)
        a = Answer("patrolread=off", pr_host)
        expect("patrolread off", (a.summary(), a.record("patrolReadRecord")[:1]), ((0, "Success", [("patrolread mode", "disabled")], []), b"\x02"))
        a = Answer("patrolread delay=24 mode=manual starttime=2024/02/29 10 maxconcurrentpd=4 excludevd=0,2", pr_host, env=UTC)
        rec = a.record("patrolReadRecord")
        expect("patrolread settings", (a.summary(), rec[0], rec[1], rec[3], rec[4:8], u32(rec, 196), u32(rec, 200)),
               ((0, "Success", [("PR delay", "24 hours"), ("Patrol Read Mode", "manual"), ("PR Starttime", "2024/02/29 10:00:00"),
                                ("PR MaxConcurrentPd", "4"), ("PR ExcludeVD", "Success")], []),
                1, 4, 2, bytes([0, 0, 2, 0]), fw_time(2024, 2, 29, 10), 24 * 3600))
        a = Answer("patrolread excludevd=NONE delay=0", sh.host(a.run.state["controllers"][0]), env=UTC)
        rec = a.record("patrolReadRecord")
        expect("patrolread none and no delay", (a.ok, rec[3], u32(rec, 200)),
               ([("PR ExcludeVD", "Success"), ("PR delay", "0 hours")], 0, 0xFFFFFFFF))
        for words, message in (("starttime=2100/02/29 00", "Invalid Time"), ("starttime=2023/02/29 10", "Invalid Time"),
                               ("starttime=2024/04/31 10", "Invalid Time"), ("starttime=1999/12/31 23", "Invalid Time"),
                               ("starttime=2024/01/01 24", "Invalid Time"), ("maxconcurrentpd=0", "Valid range for Concurrent Physical drive is from 1 to 240"),
                               ("delay=65536", "Invalid value provided! Valid range is from 0 to 65535")):
            a = Answer("patrolread " + words, pr_host, env=UTC)
            expect("patrolread " + words, (a.code, [f[1:] for f in a.failed], PR_SET in a.run.dcmds()), (255, [(message, 255)], False))
        a = Answer("patrolread excludevd=1,7", pr_host)
        expect("patrolread unknown vd", (a.ok, a.failed, a.record("patrolReadRecord")[3:6]),
               ([("PR ExcludeVD", "Success")], [("PR ExcludeVD", "Invalid Vd Number", 255)], bytes([1, 1, 0])))
        a = Answer("patrolread excludevd=0", host_with())
        expect("patrolread without vds", a.failed, [("PR ExcludeVD", "Controller doesn't have any VD", 255)])
        a = Answer("patrolread mode=auto", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=PR_SET)]))
        expect("patrolread refused", a.failed, [("Patrol Read Mode", "setPrMode failed", 3)])


class CcSchedule(e2ecase.Case):
    def test_consistency_check_schedule(self):
        # --- The consistency-check schedule (168-byte record: mode 0, count 3, ids from 4, start 152, delay 156).
        cc_host = host_with(vds=3)
        a = Answer("cc=seq", cc_host)
        expect("cc enable without start", (a.failed, CC_SET in a.run.dcmds()), ([("CC Mode", "Set start time while enabling CC", 255)], False))
        a = Answer("cc delay=2 starttime=2025/01/01 02", cc_host)
        expect("cc settings while off", a.failed, [("CC delay", "CC Schedule mode Disabled", 255),
                                                  ("CC Starttime", "CC Schedule mode Disabled", 255)])
        a = Answer("cc=conc starttime=2025/01/01 02 delay=1193046 excludevd=0-1", cc_host, env=UTC)
        rec = a.record("ccScheduleRecord")
        expect("cc enabled", (a.summary(), rec[0], rec[1], rec[3], rec[4:8], u32(rec, 152), u32(rec, 156)),
               ((0, "Success", [("CC Mode", "CONC"), ("CC Starttime", "2025/01/01 02:00:00"), ("CC delay", "1193046"),
                                ("CC ExcludeVD", "Success"), ("CC ExcludeVD", "Success")], []),
                2, 64, 2, bytes([0, 0, 1, 0]), fw_time(2025, 1, 1, 2), 1193046 * 3600))
        on = sh.host(a.run.state["controllers"][0])
        for words, want in (("cc delay=1193047", (255, [], [("CC delay", "Invalid Delay", 255)])),
                            ("cc delay=0", (0, [("CC delay", "0")], [])),
                            ("cc excludevd=None", (0, [("CC ExcludeVD", "Success")], [])),
                            ("cc excludevd=5", (255, [], [("CC ExcludeVD", "Invalid VD Number", 255)])),
                            ("cc=off", (0, [("CC Mode", "OFF")], []))):
            a = Answer(words, on)
            expect(words, (a.code, a.ok, a.failed), want)
        a = Answer("cc excludevd=None", on)
        expect("cc none clears", a.record("ccScheduleRecord")[3], 0)
        a = Answer("cc delay=0", on)
        expect("cc no delay", u32(a.record("ccScheduleRecord"), 156), 0xFFFFFFFF)
        a = Answer("cc=off", host_with(faults=[sh.fault(sh.DCMD, status=3, opcode=CC_GET)]))
        expect("cc mode unreadable", (a.code, a.status.get("Status"), a.failed, CC_SET in a.run.dcmds()),
               (3, "Failure", [("", "invalid arguments ", 3)], False))


class RoundTrip(e2ecase.Case):
    def test_what_was_set_shows_in_the_next_show(self):
        # --- What was set shows in the next run's property show: (set words, show keyword, shown).
        ROUND_TRIP = [
            ("bgirate=20", "bgirate", "20%"),
            ("reconrate=35", "reconrate", "35%"),
            ("spinupdrivecount=4", "spinupdrivecount", "4"),
            ("spinupdelay=6", "spinupdelay", "6 second(s)"),
            ("eccbucketleakrate=10", "eccbucketleakrate", "10 min"),
            ("abortcconerror=on", "abortcconerror", "ON"),
            ("bootwithpinnedcache=on", "bootwithpinnedcache", "ON"),
            ("usefdeonlyencrypt=on", "usefdeonlyencrypt", "ON"),
            ("prrate=15", "prrate", "15%"),
            ("ccrate=25", "ccrate", "25%"),
            ("sgpioforce=on", "sgpioforce", "ON"),
            ("autorebuild=off", "autorebuild", "OFF"),
            ("smartpollinterval=300", "smartpollinterval", "300 sec"),
        ]
        for words, keyword, want in ROUND_TRIP:
            a = Answer(words, rated)
            r = sh.run(["/c0", "show", keyword, "J"], state=a.run.state)
            rows = json.loads(r.stdout)["Controllers"][0].get("Response Data", {}).get("Controller Properties", [])
            expect("show %s after %s" % (keyword, words), (a.code, [row["Value"] for row in rows]), (0, [want]))


class ExcludedVdLists(e2ecase.Case):
    def test_excluded_vd_lists_at_their_bounds(self):
        # --- Excluded-VD lists at their bounds: 64 ids in the long patrol-read record, 74 in the long
        # CC record; one more is refused and the record stays as it was.


        for n, code in ((64, 0), (65, 255)):
            a = Answer("patrolread excludevd=0-%d" % (n - 1), many_vds(n))
            rec = a.record("patrolReadRecord")
            expect("patrolread %d excluded" % n, (a.code, rec[3], rec[4 + 2 * 63:4 + 2 * 64]),
                   (code, 64 if code == 0 else 0, (63).to_bytes(2, "little") if code == 0 else b"\x00\x00"))
        for n, code in ((74, 0), (75, 255)):
            a = Answer("cc excludevd=0-%d" % (n - 1), many_vds(n, cc_on=True))
            rec = a.record("ccScheduleRecord")
            expect("cc %d excluded" % n, (a.code, rec[3], len(a.ok)), (code, 74, 74))
        # With extended LD support the records are 120 bytes and the list a 256-bit map.
        a = Answer("patrolread excludevd=0,2", host_with(caps=["extendedLd"], vds=3))
        rec = a.record("patrolReadRecord")
        expect("patrolread map", (a.code, len(rec), rec[3], rec[8]), (0, 120, 2, 0x05))


PROPERTIES_SET = 0x01020200


def rebuild_rates(r):
    """(Status, rate shown) of each controller of a J run."""
    return [(c["Command Status"]["Status"],
             [row["Value"] for row in c.get("Response Data", {}).get("Controller Properties", [])])
            for c in r.json()["Controllers"]]


class ReadBack(e2ecase.Case):
    def test_a_write_is_read_back_in_the_same_run_and_the_next(self):
        # Two controllers in one run: the first refuses the write, the second keeps it. Neither
        # answer, nor a later run, may show a value the controller did not keep.
        path = sh.scratch_dir("ravcli-readback-") + "/state.json"
        sh.write_state(path, sh.host(sh.controller(0), sh.controller(1),
                                     faults=[sh.fault(sh.DCMD, opcode=PROPERTIES_SET, ctrl=0, status=12)]))
        before = sh.run("/call show rebuildrate J".split(), state_path=path)
        (_, old), _ = rebuild_rates(before)
        self.assertNotEqual(["33%"], old)
        written = sh.run("/call set rebuildrate=33 J".split(), state_path=path)
        self.assertEqual([("Failure", []), ("Success", ["33%"])], rebuild_rates(written))
        after = sh.run("/call show rebuildrate J".split(), state_path=path)
        self.assertEqual([("Success", old), ("Success", ["33%"])], rebuild_rates(after))


if __name__ == "__main__":
    e2ecase.main()
