"""End-to-end: firmware download, image upload, erase and PSoC programming of an IT adapter (/c2)
on the simulated driver host, through the real binary. Images come from itflash_images."""

import json
import os
import sys

import e2ecase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "itadapters"))

import it_e2e as base  # noqa: E402
import itflash_images as im  # noqa: E402
from it_e2e import page  # noqa: E402
import itctrl_e2e  # noqa: E402
from itctrl_e2e import io_unit_page0, rom_image  # noqa: E402

SAVE_FILE = "500605b002345600.dat"


def mfg_page(number, nvram, default):
    entry = page(9, number, nvram, attributes=0x20)
    entry["default"] = default.hex()
    return entry


BOARD = bytes([0, 3, 2, 9]) + b"board-tuned!"
BOARD_DEFAULT = bytes([0, 3, 2, 9]) + bytes(12)
# The save file an earlier downgrade left.
EARLIER_SAVE = b"<$#ST#$><$#PS#$>0000000200000016" + b"e" * 16 + b"<$#PE#$><$#ED#$>"


def adapter_host(current=None, nvdata=0x0F010000, psoc=None, **adapter):
    host = base.driver_host()
    a = host["adapters"][0]
    a["pages"] += [page(0, 0, io_unit_page0(nvdata, nvdata)), mfg_page(2, BOARD, BOARD_DEFAULT)]
    a["images"] = {"1": (current if current is not None else im.signed((24, 0, 0, 1))).hex()}
    a["images"].update(adapter.pop("images", {}))
    if psoc is not None:
        a["psoc"] = psoc
    a.update(adapter)
    return host


class Case(itctrl_e2e.Case):
    def host(self, driver, files=None):
        h = base.Host(driver)
        self.hosts.append(h)
        for name, data in (files or {}).items():
            with open(os.path.join(h.dir, name), "wb") as f:
                f.write(data)
        return h

    def status(self, result):
        self.assertNotIn("AddressSanitizer", result.stderr)
        self.assertNotIn("runtime error", result.stderr)
        return result.json()["Controllers"][0]["Command Status"]

    def state(self, h):
        with open(h.driver) as f:
            return json.load(f)["adapters"][0]

    def mpi_lines(self, result, function):
        return [line for line in result.trace if " function=0x%02x" % function in line]


class Download(Case):
    shards = 2

    def test_a_newer_signed_image_is_sent_in_chunks_reset_and_shown_by_the_next_run(self):
        new = im.signed((24, 0, 0, 2))
        h = self.host(adapter_host(), {"fw.bin": new})
        r = h.run("/c2", "download", "file=fw.bin", "J")
        s = self.status(r)
        self.assertEqual((0, "Success", "Firmware Flash Successful"), (r.code, s["Status"], s["Description"]))
        chunks = self.mpi_lines(r, 0x09)
        self.assertEqual(["offset=0 last=0", "offset=16384 last=0", "offset=32768 last=1"],
                         [line.split("type=1 ")[1].rsplit(" ", 1)[0] for line in chunks])
        self.assertEqual(1, sum(" reset " in line for line in r.trace))
        self.assertEqual(new.hex(), self.state(h)["images"]["1"])
        shown = h.run("/c2", "show", "J").json()["Controllers"][0]["Response Data"]
        self.assertEqual("24.00.00.02", shown["FW Version"])

    def test_a_message_interface_image_takes_the_same_road(self):
        h = self.host(adapter_host(current=im.mpi((17, 0, 1, 0))), {"fw.bin": im.mpi((17, 0, 2, 0))})
        r = h.run("/c2", "download", "file=fw.bin", "J")
        self.assertEqual((0, "Firmware Flash Successful"), (r.code, self.status(r)["Description"]))
        shown = h.run("/c2", "show", "J").json()["Controllers"][0]["Response Data"]
        self.assertEqual("17.00.02.00", shown["FW Version"])

    def test_images_the_library_refuses_leave_the_old_image_and_fail(self):
        corrupt = im.signed((24, 0, 0, 2))
        corrupt[0x200] ^= 0xFF
        looped = im.signed((24, 0, 0, 2), nv_vendor=0x1000, chain=(0x100, (0x200, 0x100)))
        outside = im.signed((24, 0, 0, 2), chain=(0x100, (0x7FFFFFF0, 0)))
        cases = {
            "a flipped byte in the boot block": (corrupt, "Invalid Flash Image Check Sum"),
            "no listed device is the controller": (im.signed((24, 0, 0, 2), devices=((0x0097, 0, 5),)),
                                                   "Invalid Flash Image, Chip or revision is not matching"),
            "the revision is outside the list's range": (im.signed((24, 0, 0, 2), devices=((0x00E6, 3, 5),)),
                                                         "Invalid Flash Image, Chip or revision is not matching"),
            "an NVDATA chain that loops back": (looped, "Invalid Flash Image NVDATA"),
            "an NVDATA link outside the file": (outside, "Invalid Flash Image NVDATA"),
        }
        for name, (image, text) in cases.items():
            with self.subTest(name):
                h = self.host(adapter_host(), {"fw.bin": image})
                r = h.run("/c2", "download", "file=fw.bin", "J")
                s = self.status(r)
                self.assertNotEqual(0, r.code)
                self.assertEqual(("Failure", text), (s["Status"], s["Description"]))
                self.assertEqual([], self.mpi_lines(r, 0x09))
                self.assertEqual(im.signed((24, 0, 0, 1)).hex(), self.state(h)["images"]["1"])

    def test_the_command_refuses_files_it_can_tell_are_wrong_before_the_library_sees_them(self):
        bad_sum = im.mpi((17, 0, 2, 0))
        bad_sum[0x2000] ^= 1
        older = im.signed((23, 0, 0, 9))
        largest = 16 << 20
        older_padded = bytes(older) + bytes(largest - len(older))
        older_text = "The image file has older version than that of the controller. The firmware is not flashed."
        # name: (words, file, answer, the line on standard error that names the file)
        cases = {
            "no such file": ([], None, "File doesn't exists or not a regular file. Name fw.bin.",
                             "fw.bin does not exist"),
            "an empty file": ([], b"", "File read failed.", "fw.bin is empty"),
            # No buffer is taken for more than an adapter's flash holds; as much is read.
            "larger than a flash holds": ([], older_padded + b"\0", "Buffer allocation failed for tempFileBuffer",
                                          "fw.bin is too large"),
            "as large as a flash holds": ([], older_padded, older_text, None),
            "no known signature": ([], bytes(range(256)) * 4, "The image signature is invalid.", None),
            "a word sum that is not zero": ([], bad_sum, "The image checksum is invalid.", None),
            "an older major version": ([], older, older_text, None),
            "force HCB": (["forcehcb"], im.signed((24, 0, 0, 2)), "ForceHCB option is unsupported in this platform.",
                          None),
        }
        for name, (extra, image, text, named) in cases.items():
            with self.subTest(name):
                h = self.host(adapter_host(), {} if image is None else {"fw.bin": image})
                r = h.run("/c2", "download", "file=fw.bin", *extra, "J")
                self.assertEqual(255, r.code)
                self.assertEqual(text, self.status(r)["Description"])
                self.assertEqual([], self.mpi_lines(r, 0x09))
                self.assertEqual([named] if named else [], [line for line in r.stderr.splitlines() if "fw.bin" in line])

    def test_noreset_and_noverchk(self):
        older = im.signed((23, 0, 0, 9))
        cases = {
            "noreset with a newer image": (["noreset"], im.signed((24, 0, 0, 2)), 0, "Firmware Flash Successful", 0),
            "noreset with an older image": (["noreset", "noverchk"], older, 255,
                                            "noreset option is not allowed during firmware downgrade", None),
            "noverchk with an older image": (["noverchk"], older, 0, "Firmware Flash Successful", 1),
        }
        for name, (extra, image, code, text, resets) in cases.items():
            with self.subTest(name):
                h = self.host(adapter_host(), {"fw.bin": image})
                r = h.run("/c2", "download", "file=fw.bin", *extra, "J")
                self.assertEqual((code, text), (r.code, self.status(r)["Description"]))
                if resets is None:
                    self.assertEqual([], self.mpi_lines(r, 0x09))
                else:
                    self.assertEqual(resets, sum(" reset " in line for line in r.trace))
                    self.assertEqual(3, len(self.mpi_lines(r, 0x09)))

    def test_a_busy_adapter_and_a_power_cycle_request(self):
        busy = self.host(adapter_host(downloadBusy=1), {"fw.bin": im.signed((24, 0, 0, 2))})
        r = busy.run("/c2", "download", "file=fw.bin", "J")
        self.assertNotEqual(0, r.code)
        self.assertEqual("Controller is busy. Please retry after sometime", self.status(r)["Description"])
        self.assertEqual(1, len(self.mpi_lines(r, 0x09)))
        cycle = self.host(adapter_host(powerCycle=True), {"fw.bin": im.signed((24, 0, 0, 2))})
        r = cycle.run("/c2", "download", "file=fw.bin", "J")
        s = self.status(r)
        self.assertEqual((0, "Success"), (r.code, s["Status"]))
        self.assertEqual("CRITICAL! Flash successful. Please power cycle the system for the changes to take effect",
                         s["Description"])
        self.assertEqual(1, len(self.mpi_lines(r, 0x09)))


def rom(code_type, revision, tail=b"", device=0x00E6, last=False, blocks=1):
    """An option-ROM image for the controller: its device id, last-image bit and checksum set."""
    r = bytearray(rom_image(code_type, revision, tail, blocks))
    r[0x1C + 6:0x1C + 8] = device.to_bytes(2, "little")
    r[0x1C + 21] = 0x80 if last else 0
    r[-1] = (-sum(r[:-1])) & 0xFF
    return bytes(r)


FCODE = rom(1, 0, tail=b"\x40\x28\x23\x29 Version 1.02.03.04\0", last=True)


class Bios(Case):
    def test_a_new_x86_image_keeps_the_fcode_image_behind_it(self):
        h = self.host(adapter_host(images={"1": im.signed((24, 0, 0, 1)).hex(), "2": (rom(0, 0x0825) + FCODE).hex()}),
                      {"x86.rom": rom(0, 0x0900, last=True)})
        r = h.run("/c2", "download", "bios", "file=x86.rom", "J")
        self.assertEqual((0, "Bios Flash Successful"), (r.code, self.status(r)["Description"]))
        region = bytes.fromhex(self.state(h)["images"]["2"])
        self.assertEqual((rom(0, 0x0900), FCODE), (region[:512], region[512:]))
        shown = h.run("/c2", "show", "J").json()["Controllers"][0]["Response Data"]
        self.assertEqual("09.00.00.00__01020304", shown["BIOS Version"])

    def test_refused_option_roms_leave_the_region(self):
        bad_sum = bytearray(rom(0, 0x0900))
        bad_sum[100] ^= 1
        stuck = bytearray(rom(0, 0x0825))
        stuck[0x1C + 16:0x1C + 18] = bytes(2)
        cases = {
            "a checksum that is not zero": (bytes(bad_sum), rom(0, 0x0825) + FCODE,
                                            "Invalid Flash Image BIOS Check Sum"),
            "another board's device id": (rom(0, 0x0900, device=0x0097), rom(0, 0x0825) + FCODE,
                                          "Invalid BIOS Flash Image. Possible reasons may be due to invalid PCI "
                                          "Device Id, PCI type or PCIR offset"),
            "a current image of length 0": (rom(0, 0x0900), bytes(stuck) + FCODE,
                                            "Invalid Flash Image BIOS Signature"),
        }
        for name, (new, current, text) in cases.items():
            with self.subTest(name):
                h = self.host(adapter_host(images={"1": im.signed().hex(), "2": current.hex()}), {"x86.rom": new})
                r = h.run("/c2", "download", "bios", "file=x86.rom", "J")
                self.assertNotEqual(0, r.code)
                self.assertEqual(text, self.status(r)["Description"])
                self.assertEqual([], self.mpi_lines(r, 0x09))
                self.assertEqual(current.hex(), self.state(h)["images"]["2"])


class Package(Case):
    def test_the_firmware_listed_first_is_flashed_after_the_option_rom(self):
        firmware = im.signed((24, 0, 0, 2))
        pkg = im.package([(1, firmware), (2, rom(0, 0x0900, last=True))])
        h = self.host(adapter_host(images={"2": (rom(0, 0x0825) + FCODE).hex()}), {"pkg.bin": pkg})
        r = h.run("/c2", "download", "file=pkg.bin", "J")
        self.assertEqual((0, "Firmware Flash Successful"), (r.code, self.status(r)["Description"]))
        types = [line.split("type=")[1].split()[0] for line in self.mpi_lines(r, 0x09)]
        self.assertEqual(["2", "1", "1", "1"], types)
        a = self.state(h)
        self.assertEqual(firmware.hex(), a["images"]["1"])
        self.assertEqual((rom(0, 0x0900) + FCODE).hex(), a["images"]["2"])

    def test_a_package_that_does_not_sum_to_zero(self):
        pkg = bytearray(im.package([(0, im.signed((24, 0, 0, 2)))]))
        pkg[-1] ^= 1
        h = self.host(adapter_host(), {"pkg.bin": bytes(pkg)})
        r = h.run("/c2", "download", "file=pkg.bin", "J")
        self.assertEqual((255, "The image checksum is invalid."), (r.code, self.status(r)["Description"]))


class Downgrade(Case):
    """Same major version, lower NVDATA: the manufacturing pages are saved, the persistent region
    erased, the image written and the pages restored."""

    def fixture(self, **adapter):
        current = im.mpi((17, 0, 2, 0), nvdata=0x0E020000)
        return self.host(adapter_host(current=current, **adapter),
                         {"fw.bin": im.mpi((17, 0, 1, 0), nvdata=0x0E010000)})

    def page2(self, h):
        return next(p for p in self.state(h)["pages"] if p["type"] == 9 and p["number"] == 2)

    def test_the_pages_come_back_and_the_save_file_goes(self):
        h = self.fixture()
        r = h.run("/c2", "download", "file=fw.bin", "J")
        self.assertEqual((0, "Firmware Flash Successful"), (r.code, self.status(r)["Description"]))
        a = self.state(h)
        self.assertEqual(1, a["cleans"])
        self.assertEqual(BOARD.hex(), self.page2(h)["nvram"])
        self.assertIn("sleep 20000", r.trace)
        self.assertEqual(2, sum(" reset " in line for line in r.trace))
        self.assertFalse(os.path.exists(os.path.join(h.dir, SAVE_FILE)))
        self.assertEqual(im.mpi((17, 0, 1, 0), nvdata=0x0E010000).hex(), a["images"]["1"])

    def test_a_power_cycle_request_still_restores_the_pages(self):
        h = self.fixture(powerCycle=True)
        r = h.run("/c2", "download", "file=fw.bin", "J")
        self.assertEqual(0, r.code)
        self.assertTrue(self.status(r)["Description"].startswith("CRITICAL! Flash successful."))
        self.assertEqual(BOARD.hex(), self.page2(h)["nvram"])
        self.assertEqual(2, sum(" reset " in line for line in r.trace))
        self.assertFalse(os.path.exists(os.path.join(h.dir, SAVE_FILE)))

    def test_a_download_that_fails_keeps_the_save_file(self):
        h = self.fixture(downloadBusy=1)
        r = h.run("/c2", "download", "file=fw.bin", "J")
        self.assertNotEqual(0, r.code)
        self.assertEqual(BOARD_DEFAULT.hex(), self.page2(h)["nvram"])
        with open(os.path.join(h.dir, SAVE_FILE), "rb") as f:
            saved = f.read()
        self.assertEqual(b"<$#ST#$><$#PS#$>0000000200000016" + BOARD + b"<$#PE#$><$#ED#$>", saved)

    def test_a_save_file_left_by_an_earlier_save_holds_this_saves_pages_only(self):
        h = self.fixture(downloadBusy=1)
        stale = b"<$#ST#$><$#PS#$>0000000300000020" + b"s" * 20 + b"<$#PE#$><$#PS#$>0000000200000016" + \
            BOARD_DEFAULT + b"<$#PE#$><$#ED#$>"
        with open(os.path.join(h.dir, SAVE_FILE), "wb") as f:
            f.write(stale)
        h.run("/c2", "download", "file=fw.bin", "J")
        with open(os.path.join(h.dir, SAVE_FILE), "rb") as f:
            saved = f.read()
        self.assertEqual(b"<$#ST#$><$#PS#$>0000000200000016" + BOARD + b"<$#PE#$><$#ED#$>", saved)
        self.assertEqual([SAVE_FILE], [n for n in os.listdir(h.dir) if n.endswith(".dat")])
        self.assertEqual([], [n for n in os.listdir(h.dir) if n.startswith(".ravcli-")])

    def test_the_save_file_is_never_written_through_a_link(self):
        h = self.fixture(downloadBusy=1)
        target = os.path.join(h.dir, "elsewhere")
        os.symlink(target, os.path.join(h.dir, SAVE_FILE))
        h.run("/c2", "download", "file=fw.bin", "J")
        self.assertFalse(os.path.exists(target))
        self.assertTrue(os.path.islink(os.path.join(h.dir, SAVE_FILE)))

    def test_a_link_at_the_save_files_name_is_removed_and_what_it_names_kept(self):
        h = self.fixture()
        target = os.path.join(h.dir, "elsewhere")
        with open(target, "wb") as f:
            f.write(b"keep")
        os.symlink(target, os.path.join(h.dir, SAVE_FILE))
        r = h.run("/c2", "download", "file=fw.bin", "J")
        self.assertEqual((0, "Firmware Flash Successful"), (r.code, self.status(r)["Description"]))
        self.assertEqual(BOARD.hex(), self.page2(h)["nvram"])
        self.assertFalse(os.path.lexists(os.path.join(h.dir, SAVE_FILE)))
        with open(target, "rb") as f:
            self.assertEqual(b"keep", f.read())

    def test_a_save_file_that_cannot_be_written_stops_the_downgrade_one_that_cannot_be_made_does_not(self):
        cases = {
            # the working folder: code and Description, erases, the save file's lines on standard
            # error, the save file after the run
            "a full disk": (dict(full=True), (255, "Flash failed."), 0, [SAVE_FILE + ": No space left on device"],
                            EARLIER_SAVE),
            "a read-only folder": (dict(read_only=True), (0, "Firmware Flash Successful"), 1, [], None),
        }
        for what, (folder, answer, cleans, lines, kept) in cases.items():
            with self.subTest(what):
                h = self.fixture()
                files = {SAVE_FILE: EARLIER_SAVE} if folder.get("full") else {}
                work = h.small_folder(self, files, **folder)
                r = h.run("/c2", "download", "file=" + os.path.join(h.dir, "fw.bin"), "J", cwd=work)
                self.assertEqual(answer, (r.code, self.status(r)["Description"]))
                self.assertEqual(lines, [x.split(": ", 1)[1] for x in r.stderr.splitlines() if SAVE_FILE in x])
                self.assertEqual(cleans, self.state(h).get("cleans", 0))
                # Never erased, or written back from the copy in memory.
                self.assertEqual(BOARD.hex(), self.page2(h)["nvram"])
                saved = None
                if os.path.exists(os.path.join(work, SAVE_FILE)):
                    with open(os.path.join(work, SAVE_FILE), "rb") as f:
                        saved = f.read()
                self.assertEqual(kept, saved)
                self.assertEqual([], [n for n in os.listdir(work) if n.startswith(".ravcli-")])

    def test_a_refused_erase_stops_the_downgrade(self):
        for status in (7, 0x22):
            with self.subTest(status=status):
                h = self.fixture(cleanStatus=status)
                r = h.run("/c2", "download", "file=fw.bin", "J")
                self.assertNotEqual(0, r.code)
                self.assertEqual([], self.mpi_lines(r, 0x09))
                self.assertEqual(BOARD.hex(), self.page2(h)["nvram"])


class Erase(Case):
    def test_perconfpage_restores_the_manufacturing_defaults(self):
        h = self.host(adapter_host())
        r = h.run("/c2", "erase", "perconfpage", "J")
        self.assertEqual(0, r.code)
        self.assertEqual("PERCONFPAGE Erase Successful. Please reset the controller for the changes to take effect.",
                         self.status(r)["Description"])
        self.assertEqual(1, len(self.mpi_lines(r, 0x17)))
        pages = self.state(h)["pages"]
        self.assertEqual(BOARD_DEFAULT.hex(), next(p for p in pages if p["number"] == 2 and p["type"] == 9)["nvram"])

    def test_refusals(self):
        cases = {
            "another region": (["nvsram"], {}, 0),
            "the whole flash": (["all", "excludemfg"], {}, 0),
            "firmware without the clean": (["perconfpage"], {"cleanStatus": 7}, 1),
            "an unexpected IOC status": (["perconfpage"], {"cleanStatus": 0x22}, 1),
        }
        for name, (words, adapter, sent) in cases.items():
            with self.subTest(name):
                h = self.host(adapter_host(**adapter))
                r = h.run("/c2", "erase", *words, "J")
                self.assertNotEqual(0, r.code)
                self.assertIn(self.status(r)["Description"], ("Unsupported erase option", "Erase operation Failed"))
                self.assertEqual(sent, len(self.mpi_lines(r, 0x17)))
                self.assertEqual(BOARD.hex(), next(p for p in self.state(h)["pages"]
                                                   if p["number"] == 2 and p["type"] == 9)["nvram"])


class Upload(Case):
    def test_firmware_and_nvdata_are_written_as_the_adapter_holds_them(self):
        current = im.signed((24, 0, 0, 1))
        h = self.host(adapter_host(current=current))
        r = h.run("/c2", "get", "firmware", "file=o.bin", "J")
        self.assertEqual((0, "Upload firmware Success"), (r.code, self.status(r)["Description"]))
        with open(os.path.join(h.dir, "o.bin"), "rb") as f:
            self.assertEqual(bytes(current), f.read())
        r = h.run("/c2", "get", "nvdata", "file=n.bin", "J")
        self.assertEqual((0, "Upload NVDATA Success"), (r.code, self.status(r)["Description"]))
        with open(os.path.join(h.dir, "n.bin"), "rb") as f:
            self.assertEqual(bytes(current[0x600:0x600 + 192]), f.read())

    def test_a_file_that_cannot_be_created_exits_1_with_its_line_on_standard_error(self):
        h = self.host(adapter_host())
        line = "Unable to create temporary file 'nosuch/x.bin'\n"
        text = h.run("/c2", "get", "nvdata", "file=nosuch/x.bin")
        self.assertEqual(1, text.code, text.stdout + text.stderr)
        self.assertEqual(["nosuch/x.bin: the folder nosuch does not exist (No such file or directory)\n", line],
                         text.stderr.splitlines(keepends=True))
        self.assertNotIn("Unable", text.stdout)
        self.assertNotIn("Status", text.stdout)
        doc = h.run("/c2", "get", "nvdata", "file=nosuch/x.bin", "J")
        self.assertEqual(1, doc.code)
        self.assertEqual(text.stderr, doc.stderr)
        (entry,) = doc.json()["Controllers"]
        # No line end inside a JSON string.
        self.assertEqual(("Failure", line[:-1]),
                         (entry["Command Status"]["Status"], entry["Command Status"]["Description"]))
        self.assertFalse(os.path.exists(os.path.join(h.dir, "nosuch")))

    # (name, the adapter's images (None: it has none), the image asked for, the failure's text on the
    # console). The first failure reported is the answer; under J its text ends in no line feed.
    @e2ecase.cases([
        ("no images: the size query fails", None, "nvdata", "Failed to Get the Length of Image.\n"),
        ("an absent region: the transfer fails", {}, "bios", "Failed to upload the image \n"),
    ])
    def test_a_failed_upload_writes_no_file(self, name, images, image, text):
        driver = adapter_host(images=images or {})
        if images is None:
            del driver["adapters"][0]["images"]
        h = self.host(driver)
        console = h.run("/c2", "get", image, "file=i.bin")
        self.assertNotEqual(0, console.code)
        self.assertIn("Description = " + text, console.stdout)
        r = h.run("/c2", "get", image, "file=i.bin", "J")
        self.assertNotEqual(0, r.code)
        s = self.status(r)
        self.assertEqual(("Failure", text[:-1]), (s["Status"], s["Description"]))
        self.assertFalse(os.path.exists(os.path.join(h.dir, "i.bin")))


class Psoc(Case):
    def run_psoc(self, image, **boot):
        h = self.host(adapter_host(psoc=im.bootloader(**boot)), {"p.img": image})
        r = h.run("/c2", "download", "psoc", "file=p.img", "J")
        return h, r, self.status(r)

    def actions(self, result):
        return [line.split("action=")[1].split()[0] for line in self.mpi_lines(result, 0x17)]

    def test_the_application_not_running_is_programmed_activated_and_verified(self):
        h, r, s = self.run_psoc(im.pellon())
        self.assertEqual((0, "CRITICAL! PSoC programming successful. Please power cycle the system for changes to "
                             "take effect."), (r.code, s["Description"]))
        apps = self.state(h)["psoc"]["apps"]
        self.assertEqual({"valid": True, "active": False, "rows": {"00:0000": 7}}, apps[0])
        self.assertEqual((True, True, {"00:0000": (-sum(range(64))) & 0xFF, "00:0001": 0}),
                         (apps[1]["valid"], apps[1]["active"], apps[1]["rows"]))
        self.assertEqual("0x11", self.actions(r)[-1])

    def test_application_one_running_replaces_application_zero(self):
        h, r, s = self.run_psoc(im.pellon(), active=1)
        self.assertEqual(0, r.code)
        apps = self.state(h)["psoc"]["apps"]
        self.assertEqual(((True, True), {"00:0000": 7}), ((apps[0]["valid"], apps[0]["active"]), apps[1]["rows"]))

    def test_a_bootloader_that_starts_on_the_third_try(self):
        h, r, s = self.run_psoc(im.pellon(), start_failures=2)
        self.assertEqual(0, r.code)
        self.assertEqual(["sleep 1000", "sleep 1000"], [line for line in r.trace if line == "sleep 1000"])
        acts = self.actions(r)
        first_row = acts.index("0x02", acts.index("0x02", acts.index("0x02") + 1) + 1)
        self.assertEqual(2, acts[:first_row].count("0x11"))

    def test_a_failed_verify_makes_the_old_application_active_again(self):
        h, r, s = self.run_psoc(im.pellon(), verify_fails=True)
        self.assertEqual(("Failure", "PSoC programming failed."), (s["Status"], s["Description"]))
        self.assertNotEqual(0, r.code)
        apps = self.state(h)["psoc"]["apps"]
        self.assertEqual((True, False), (apps[0]["active"], apps[1]["active"]))

    def test_a_single_application_image(self):
        h, r, s = self.run_psoc(im.tarvik(), active=-1)
        self.assertEqual(0, r.code, s)
        self.assertEqual(2, len(self.state(h)["psoc"]["apps"][0]["rows"]))

    def test_a_board_with_a_psoc_shows_its_version_read_once(self):
        host = adapter_host(psoc=im.bootloader())
        host["adapters"][0]["pci"]["deviceId"] = 0x00E7
        host["adapters"][0]["pages"][0] = page(1, 0, base.ioc_page0(device=0x00E7))
        h = self.host(host)
        r = h.run("/c2", "show", "J")
        self.assertEqual("12345678", r.json()["Controllers"][0]["Response Data"]["PSOC Version"])
        self.assertEqual(["0x01"], self.actions(r))
        plain = self.host(adapter_host(psoc=im.bootloader())).run("/c2", "show", "J")
        self.assertNotIn("PSOC Version", plain.json()["Controllers"][0]["Response Data"])
        self.assertEqual([], self.mpi_lines(plain, 0x17))

    def test_images_refused_before_any_channel_traffic(self):
        cases = {
            "no known name": b"\0" * 16 + b"NONE" + bytes(200),
            "a text offset past the image": im.pellon(second_at=0x10000),
            "a first block past the image": im.pellon(first_at=128)[:100] + bytes(28),
            "a text size past the image": im.tarvik()[:200],
            "applications of two silicon revisions": im.pellon(app1=im.psoc_text(revision=3)),
        }
        for name, image in cases.items():
            with self.subTest(name):
                h, r, s = self.run_psoc(image)
                self.assertEqual(("Failure", "PSoC programming failed."), (s["Status"], s["Description"]))
                self.assertEqual([], self.mpi_lines(r, 0x17))


if __name__ == "__main__":
    e2ecase.main()
