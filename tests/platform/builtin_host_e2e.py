"""Today's built-in hosts through the real binary, as a newcomer finds them: the VD holding an
operating system and the JBOD drive with a partition make the destructive commands ask for force,
/c0 carries a foreign configuration to show, import or delete (each logged), and the repository's
image script makes an image each controller kind flashes, with the package it names, that
`show file=` describes as the flash will take it."""

import os
import subprocess
import sys

import e2ecase
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "make_fw_image.py")


class Shared:
    """Both built-in hosts in one folder, created by the first run."""

    def __init__(self, case):
        folder = case.scratch("ravcli-builtin-")
        self.folder = folder
        self.state = os.path.join(folder, "simhost.json")
        self.env = {"QXDRV_SIM_STATE": os.path.join(folder, "qxdrvsim.json")}

    def run(self, words, *more):
        return sh.run(words.split() + list(more) + ["J"], state=sh.BUILTIN, state_path=self.state, env=self.env,
                      driver=sh.BUILTIN)


def rows(case, r):
    return case.status(r).get("Detailed Status", [])


def last_event(r):
    event = r.state["controllers"][0]["events"][-1]
    return event["code"], event["description"]


class Guards(e2ecase.Case):
    # (command, where its refusal says so: "description" or the row's "ErrMsg", the text)
    REFUSED = [
        ("/c0/v1 del", "ErrMsg", "VD has OS/FS, use 'force' option"),
        ("/c0 delete config", "description", "VD has OS/FS, use 'force' option"),
        ("/c0 set jbod=off", "ErrMsg", "Drive has OS/FS! Use 'force' option to confirm"),
        ("/c0/v1 start init full", "ErrMsg", "VD has OS/FS, use 'force' option"),
        ("/c0/v1 start init", "ErrMsg", "VD has OS/FS, use 'force' option"),
        ("/c0/e252/s8 set good", "ErrMsg", "Drive is JBOD with OS/FS! Use 'force' option to confirm."),
        ("/c0/e252/s8 delete jbod", "ErrMsg", "Drive is JBOD with OS/FS! Use 'force' option to confirm."),
    ]

    def test_the_os_vd_and_the_jbod_with_a_partition_ask_for_force(self):
        for words, where, text in self.REFUSED:
            with self.subTest(words):
                h = Shared(self)
                r = h.run(words)
                status, description, code = self.outcome(r)
                self.assertEqual("Failure", status)
                self.assertNotEqual(0, code)
                said = [description] if where == "description" else [row.get("ErrMsg") for row in rows(self, r)]
                self.assertIn(text, said)
                # With force the command goes through.
                forced = h.run(words, "force")
                self.assertEqual(("Success", 0), self.outcome(forced)[0::2], forced.stdout[:1500])

    def test_a_blank_vd_is_deleted_without_force(self):
        r = Shared(self).run("/c0/v0 del")
        self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])


class ForeignRoad(e2ecase.Case):
    def test_show_preview_and_import(self):
        h = Shared(self)
        r = h.run("/c0/fall show")
        self.assertEqual("Success", self.outcome(r)[0])
        data = self.answer(r)["Response Data"]
        self.assertEqual([(0, "RAID1", "Frgn", 1)],
                         [(row["DG"], row["Type"], row["State"], row["NoVDs"]) for row in data["FOREIGN CONFIGURATION"]])
        r = h.run("/c0/fall import preview")
        preview = self.answer(r)["Response Data"]["FOREIGN PREVIEW"]
        self.assertEqual(["252:12", "252:13"], [row["EID:Slot"] for row in preview if row["Type"] == "DRIVE"])
        self.assertEqual({"Onln"}, {row["State"] for row in preview if row["Type"] == "DRIVE"})
        r = h.run("/c0/fall import")
        self.assertEqual(("Success", "Successfully imported foreign configuration", 0), self.outcome(r))
        self.assertEqual((219, "Foreign Configuration Imported"), last_event(r))
        vds = self.answer(h.run("/c0/vall show"))["Response Data"]["Virtual Drives"]
        self.assertIn(("RAID1", "Optl", "archive"), [(v["TYPE"], v["State"], v["Name"]) for v in vds])
        self.assertEqual("Couldn't find any foreign Configuration", self.outcome(h.run("/c0/fall show"))[1])

    def test_delete_frees_the_drives(self):
        h = Shared(self)
        r = h.run("/c0/fall del")
        self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
        self.assertEqual((220, "Foreign Configuration Cleared"), last_event(r))
        drives = self.answer(h.run("/c0/e252/s12-13 show"))["Response Data"]["Drive Information"]
        self.assertEqual(["UGood", "UGood"], [d["State"] for d in drives])
        self.assertEqual("Couldn't find any foreign Configuration", self.outcome(h.run("/c0/fall show"))[1])


class Images(e2ecase.Case):
    # (kind, controller, the firmware version and the package its show reports after the flash)
    KINDS = [
        ("raid9760", "/c0", "5.270.00-4100", "52.27.0-5200"),
        ("raid9740", "/c1", "5.270.00-4100", "52.27.0-5200"),
        ("it", "/c2", "18.00.00.00", "17.00.03.00"),
        ("ir3", "/c3", "15.00.00.00", "14.00.06.00"),
    ]
    # (kind, Description of `show file=`, its "Image Overview" rows, its package member)
    SHOWN = [
        ("raid9760", "None", [("APP ", "5.270.00-4100"), ("BIOS", "7.27.00.0_0x071B0000")], {"Version": "52.27.0-5200"}),
        ("it", "File is a IT Firmware image with NVDATA",
         [("Firmware", "18.00.00.00"), ("FW Package", "17.00.03.00"), ("NVDATA", "11.00.00.03"),
          ("PnP ID", "1e81_e6_1e81_4050")], None),
    ]

    def make(self, folder, kind, name, *options):
        path = os.path.join(folder, name)
        subprocess.run([sys.executable, "-S", SCRIPT, kind, path] + list(options), check=True)
        return path

    def versions(self, h, ctrl):
        shown = self.answer(h.run(ctrl + " show"))["Response Data"]
        return shown.get("FW Version"), shown.get("FW Package Build")

    def test_each_kind_flashes_on_the_built_in_host(self):
        h = Shared(self)
        for kind, ctrl, version, package in self.KINDS:
            with self.subTest(kind):
                image = self.make(h.folder, kind, kind + ".bin")
                r = h.run("%s download file=%s" % (ctrl, image))
                self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
                # A RAID controller runs the image once restarted.
                if kind.startswith("raid"):
                    self.assertEqual(("Success", 0), self.outcome(h.run(ctrl + " restart"))[0::2])
                self.assertEqual((version, package), self.versions(h, ctrl))
        # The same image again is no newer; a later one is.
        r = h.run("/c0 download file=" + os.path.join(h.folder, "raid9760.bin"))
        self.assertEqual("Failure", self.outcome(r)[0])
        later = self.make(h.folder, "raid9760", "later.bin", "--version", "5.280.00-4200", "--package", "52.28.0-5300")
        self.assertEqual("Success", self.outcome(h.run("/c0 download file=" + later))[0])

    def pending(self, h, ctrl):
        section = self.answer(h.run(ctrl + " show all"))["Response Data"]["Pending Images in Flash"]
        return [(row["Name"], row["Version"]) for row in section.get("Details", [])] or section

    def test_a_raid_flash_waits_in_flash_until_the_controller_starts_again(self):
        h = Shared(self)
        flashed = [("Firmware Version", "5.270.00-4100"), ("Bios Version", "7.27.00.0_0x071B0000")]
        # (controller, image kind, how it starts again: the commands after the flash)
        for ctrl, kind, starts in (("/c0", "raid9760", ["restart"]), ("/c1", "raid9740", ["shutdown", "show"])):
            with self.subTest(ctrl):
                before = self.versions(h, ctrl)
                r = h.run("%s download file=%s" % (ctrl, self.make(h.folder, kind, kind + ".rom")))
                self.assertEqual(("Success", "F/W Flash Completed. Please reboot the system for the changes to take "
                                             "effect", 0), self.outcome(r))
                self.assertEqual((before, flashed), (self.versions(h, ctrl), self.pending(h, ctrl)))
                for words in starts:
                    self.assertEqual("Success", self.outcome(h.run(ctrl + " " + words))[0])
                self.assertEqual((("5.270.00-4100", "52.27.0-5200"), {"Image name": "No pending images"}),
                                 (self.versions(h, ctrl), self.pending(h, ctrl)))

    def test_a_flash_a_restart_and_a_shutdown_are_logged_and_a_start_is_the_boot(self):
        h = Shared(self)

        def logged(r, ctrl, since):
            return [(e["code"], e["description"]) for e in r.state["controllers"][ctrl]["events"][since:]]

        def count(r, ctrl):
            return len(r.state["controllers"][ctrl]["events"])

        r = h.run("/c0 show")
        seen = count(r, 0)
        r = h.run("/c0 download file=" + self.make(h.folder, "raid9760", "c0.rom"))
        self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
        self.assertEqual([(21, "Flashing image: APP"), (21, "Flashing image: BIOS"),
                          (22, "Flash of new firmware image(s)complete")], logged(r, 0, seen))
        seen = count(r, 0)
        started = [(0, "Firmware initialization started (PCI ID 0010/1e81/4010/1e81)"),
                   (1, "Firmware version 5.270.00-4100")]
        r = h.run("/c0 restart")
        self.assertEqual(started, logged(r, 0, seen)[:2])
        self.assertEqual(44, logged(r, 0, seen)[2][0])
        self.assertEqual(3, len(logged(r, 0, seen)))
        info = self.answer(h.run("/c0 show eventloginfo"))["Response Data"]
        since_boot = [line for line in self.answer(h.run("/c0 show events type=sincereboot"))["Response Data"]["Text"]
                      if line.startswith("seqNum:")]
        self.assertEqual((int(info["Newest Sequence Number"], 16) - 2, 3),
                         (int(info["Reboot Sequence Number"], 16), len(since_boot)))
        # A shutdown is logged when asked for, the start when the next run finds the controller again.
        seen = count(r, 1)
        r = h.run("/c1 shutdown")
        self.assertEqual([(42, "Shutdown command received from host")], logged(r, 1, seen))
        shutdown = int(self.answer(h.run("/c1 show eventloginfo"))["Response Data"]["Shutdown Sequence Number"], 16)
        r = h.run("/c1 show")
        self.assertEqual([0, 1, 44], [code for code, _ in logged(r, 1, seen + 1)])
        info = self.answer(h.run("/c1 show eventloginfo"))["Response Data"]
        self.assertEqual((shutdown, shutdown + 1), (int(info["Shutdown Sequence Number"], 16),
                                                    int(info["Reboot Sequence Number"], 16)))

    def test_show_file_describes_what_the_flash_takes(self):
        h = Shared(self)
        for kind, description, overview, package in self.SHOWN:
            with self.subTest(kind):
                r = h.run("show file=" + self.make(h.folder, kind, kind + ".rom"))
                self.assertEqual(("Success", description, 0), self.outcome(r))
                data = self.answer(r).get("Response Data", {})
                self.assertEqual(overview, [(row["Component"], row["Version"]) for row in data.get("Image Overview", [])])
                self.assertEqual(package, data.get("Firmware Package Version"))

    def test_an_ir3_flash_keeps_the_nvdata_and_an_adapter_takes_the_package_named(self):
        h = Shared(self)
        r = h.run("/c3 download file=" + self.make(h.folder, "ir3", "ir3.rom"))
        self.assertEqual(("Success", 0), self.outcome(r)[0::2], r.stdout[:1500])
        r = h.run("/c3 get nvdata file=" + os.path.join(h.folder, "c3.nvdata"))
        self.assertEqual(("Success", "Upload NVDATA Success", 0), self.outcome(r))
        with open(os.path.join(h.folder, "c3.nvdata"), "rb") as f:
            nvdata = f.read()
        self.assertEqual((b"\x03", b"nroV"), (nvdata[:1], nvdata[64:68]))
        image = self.make(h.folder, "it", "later.rom", "--version", "18.01.00.00", "--package", "18.01.02.00")
        self.assertEqual("Success", self.outcome(h.run("/c2 download file=" + image))[0])
        shown = self.answer(h.run("/c2 show"))["Response Data"]
        self.assertEqual(("18.01.00.00", "18.01.02.00"), (shown.get("FW Version"), shown.get("FW Package Build")))

    def test_an_image_of_the_other_raid_kind_is_refused(self):
        h = Shared(self)
        image = self.make(h.folder, "raid9740", "c1.bin")
        r = h.run("/c0 download file=" + image)
        self.assertEqual(("Failure", "checkword not matched. Image file is invalid!!!"), self.outcome(r)[:2])


if __name__ == "__main__":
    e2ecase.main()
