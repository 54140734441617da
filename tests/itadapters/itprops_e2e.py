"""End-to-end: version comparison and manufacturing properties of an IT adapter (/c2 compare,
/c2 set assemblynumber|tracernumber|sbr|sasadd|htbparams) on the simulated driver host."""

import json

import e2ecase

import it_e2e as base
from it_e2e import page
from itctrl_e2e import FULL_IMAGES, Case, adapter_host, mfg_page11


def status(result):
    return result.json()["Controllers"][0]["Command Status"]


def stored_page(h, kind, number, copy="nvram"):
    with open(h.driver) as f:
        state = json.load(f)
    for p in state["adapters"][0]["pages"]:
        if p["type"] == kind and p["number"] == number and "extType" not in p:
            return bytes.fromhex(p[copy])
    return None


def mfg_page5(phys=8, address=0x500605B012345600, names=0x5A00000000000000):
    """Manufacturing page 5 with one 16-byte entry per phy: world-wide id, then device name."""
    p = bytearray(16 + 16 * phys)
    p[1], p[2], p[3], p[4] = len(p) // 4, 5, 9, phys
    for i in range(phys):
        p[16 + 16 * i:24 + 16 * i] = (address + i).to_bytes(8, "little")
        p[24 + 16 * i:32 + 16 * i] = (names + i).to_bytes(8, "little")
    return bytes(p)


def entries(data):
    phys = data[4]
    return [(int.from_bytes(data[16 + 16 * i:24 + 16 * i], "little"),
             int.from_bytes(data[24 + 16 * i:32 + 16 * i], "little")) for i in range(phys)]


def sas_io_unit_page1(ports):
    p = bytearray(20 + 12 * len(ports))
    p[2], p[3], p[6] = 1, 15, 0x10
    p[4:6] = (len(p) // 4).to_bytes(2, "little")
    for i, port in enumerate(ports):
        p[20 + 12 * i] = port
    return bytes(p)


def with_pages(*pages, images=None):
    host = adapter_host(images=images)
    adapter = host["adapters"][0]
    for new in pages:
        key = (new["type"], new["number"], new.get("extType"))
        adapter["pages"] = [p for p in adapter["pages"] if (p["type"], p["number"], p.get("extType")) != key]
        adapter["pages"].append(new)
    return host


class Compare(Case):
    shards = 2

    def test_version_and_id_comparisons(self):
        cases = [
            ("firmware", "17.00.01.00", 0, "Firmware Version check SUCCESSFUL."),
            ("firmware", "17.00.01.0", -1, "Firmware Version check FAILED."),
            ("firmware", "17.00.01.00a", -1, "Firmware Version check FAILED."),
            ("bios", "08.37.00.00", 0, "BIOS Version check SUCCESSFUL."),
            ("bios", "08.37.00.01", -1, "BIOS Version check FAILED."),
            ("ssid", "1e81:4050", 0, "Current adapter verified for SSVID:SSDID."),
            ("ssid", "0x1E81:0x4050", 0, "Current adapter verified for SSVID:SSDID."),
            ("ssid", "1E81:4050zz", 0, "Current adapter verified for SSVID:SSDID."),
            ("ssid", "1E81", -1, "SSVID:SSDID Version check Failed"),
            ("ssid", "11E81:4050", -1, "SSVID:SSDID Version check Failed"),
            ("ssid", "00000000000000001E81:4050", -1, "SSVID:SSDID Version check Failed"),
            ("ssid", "0000000000001E81:4050", 0, "Current adapter verified for SSVID:SSDID."),
        ]
        for what, value, code, text in cases:
            with self.subTest(what=what, value=value):
                result = self.run_on(adapter_host(images=FULL_IMAGES), "/c2", "compare", what, "ver=" + value, "J")
                self.assertEqual(0 if code == 0 else 255, result.code, result.stdout + result.stderr)
                s = status(result)
                self.assertEqual("Success" if code == 0 else "Failure", s["Status"])
                self.assertEqual(text, s["Description"])

    def test_bios_without_its_component_and_product_id_on_the_it_library(self):
        result = self.run_on(adapter_host(), "/c2", "compare", "bios", "ver=08.37.00.00", "J")
        self.assertEqual(255, result.code)
        self.assertEqual("BIOS Image Component not found.", status(result)["Description"])
        result = self.run_on(adapter_host(images=FULL_IMAGES), "/c2", "compare", "fwprodid", "ver=2221", "J")
        self.assertEqual(255, result.code)
        self.assertEqual("Un-supported Command", status(result)["Description"])
        compared = self.run_on(adapter_host(images=FULL_IMAGES), "/c2", "compare", "ssid", "ver=1e81:4050", "J")
        uploads = [[line for line in r.trace if "function=0x12" in line] for r in (result, compared)]
        self.assertEqual(uploads[1], uploads[0])


class ManufacturingPage0(Case):
    def test_assembly_and_tracer_numbers(self):
        cases = [
            ("assemblynumber", "A" * 16, 44, "Assembly Number"),
            ("tracernumber", "T%d5", 60, "Tracer Number"),
        ]
        for key, value, at, name in cases:
            with self.subTest(key):
                h = base.Host(adapter_host())
                self.hosts.append(h)
                result = h.run("/c2", "set", key + "=" + value, "J")
                self.clean(result)
                c = result.json()["Controllers"][0]
                self.assertEqual([{"Ctrl_Prop": name, "Value": value}], c["Response Data"]["Controller Properties"])
                stored = stored_page(h, 9, 0)
                self.assertEqual(value.encode().ljust(16, b"\0"), stored[at:at + 16])
                self.assertEqual(stored, stored_page(h, 9, 0, "current"))
                shown = h.run("/c2", "show", key, "J").json()["Controllers"][0]["Response Data"]
                self.assertEqual(value, shown["Controller Properties"][0]["Value"])

    def test_a_number_over_16_characters_is_refused_and_nothing_written(self):
        for key, text in (("assemblynumber", "Invalid Assembly Number. "), ("tracernumber", "Invalid Tracer Number. ")):
            with self.subTest(key):
                h = base.Host(adapter_host())
                self.hosts.append(h)
                before = stored_page(h, 9, 0)
                result = h.run("/c2", "set", key + "=" + "B" * 17, "J")
                self.assertEqual(255, result.code)
                self.assertEqual(text, status(result)["Description"])
                self.assertEqual(before, stored_page(h, 9, 0))

    def test_a_failed_read_writes_nothing_and_says_so(self):
        host = adapter_host()
        for p in host["adapters"][0]["pages"]:
            if p["type"] == 9 and p["number"] == 0:
                # A read refused once is asked again: the page refuses both.
                p["readFaults"], p["faultAction"] = 2, 6
        h = base.Host(host)
        self.hosts.append(h)
        before = stored_page(h, 9, 0)
        result = h.run("/c2", "set", "assemblynumber=NEW", "J")
        self.assertEqual(255, result.code)
        self.assertIn("Adapter 2: Operation failed.", result.stderr)
        s = status(result)
        self.assertEqual("Failure", s["Status"])
        self.assertEqual("Failed to programmed Assembly Number", s["Detailed Status"][0]["ErrMsg"])
        self.assertEqual(before, stored_page(h, 9, 0))


def sbr_page(current, stored):
    entry = page(9, 2, current, attributes=0x20)
    entry["nvram"] = stored.hex()
    return entry


class Sbr(Case):
    def test_sbr_brought_back_to_its_stored_copy_only_when_they_differ(self):
        stored = bytes([0, 4, 2, 9]) + bytes(range(1, 13))
        cases = [("differs", stored[:8] + b"\xff" * 8, "SBR has been updated.Please reset the adapter."),
                 ("matches", stored, "SBR update is not required.")]
        for name, current, text in cases:
            with self.subTest(name):
                h = base.Host(with_pages(sbr_page(current, stored)))
                self.hosts.append(h)
                result = h.run("/c2", "set", "sbr", "J")
                self.clean(result)
                self.assertEqual([{"Ctrl_Prop": "SBR", "Value": text}],
                                 result.json()["Controllers"][0]["Response Data"]["Controller Properties"])
                self.assertEqual(stored, stored_page(h, 9, 2, "current"))

    def test_a_missing_page_2_fails(self):
        result = self.run_on(adapter_host(), "/c2", "set", "sbr", "J")
        self.assertEqual(255, result.code)
        self.assertEqual("Failed to update the SBR.", status(result)["Detailed Status"][0]["ErrMsg"])


class SasAddress(Case):
    def host(self, *pages):
        h = base.Host(with_pages(page(9, 5, mfg_page5(), attributes=0x20), *pages))
        self.hosts.append(h)
        return h

    def test_refused_forms_read_no_page(self):
        cases = [
            (("sasadd=500605B01234560",), "Invalid SAS Address "),
            (("sasadd=500605B0123456000",), "Invalid SAS Address "),
            (("sasadd=0x500605B012345600",), "Invalid SAS Address "),
            (("sasaddhi=500605", "sasaddlow=B01234560"), "Partial SAS Address should be 7 hex digits only"),
            (("sasaddhi=500605B0", "sasaddlow=01234560"), "Partial SAS Address should be 7 hex digits only"),
            (("sasaddhi=500605B", "sasaddlow=01234560"), "Invalid SAS Address "),
            (("sasadd=500605B01234560G",), "Invalid SAS Address"),
        ]
        for words, text in cases:
            with self.subTest(words=words):
                h = self.host()
                result = h.run("/c2", "set", *words, "J")
                self.assertEqual(255, result.code)
                self.assertEqual(text, status(result)["Description"])
                self.assertEqual(mfg_page5(), stored_page(h, 9, 5))
                self.assertFalse(any("reset" in line for line in result.trace if line.startswith("mgmt")))

    def test_addresses_per_phy_in_each_form(self):
        names = [0x5A00000000000000 + i for i in range(8)]
        cases = [
            ("plain", ("sasadd=500605B0000000F0",), (), [(0x500605B0000000F0 + i, names[i]) for i in range(8)]),
            ("hi and low", ("sasaddhi=500605B", "sasaddlow=0000000F0"), (),
             [(0x500605B0000000F0 + i, names[i]) for i in range(8)]),
            ("low word wraps", ("sasadd=500605B0FFFFFFFE",), (),
             [((0x500605B0 if i < 2 else 0x500605B1) << 32 | (0xFFFFFFFE + i) & 0xFFFFFFFF, names[i])
              for i in range(8)]),
            ("low word wraps under a high F digit", ("sasadd=500605BFFFFFFFFE",), (),
             [((0x500605BF if i < 2 else 0x500605B0) << 32 | (0xFFFFFFFE + i) & 0xFFFFFFFF, names[i])
              for i in range(8)]),
            ("device name", ("sasadd=500605B000000010", "devicename"), (),
             [(0x500605B000000010 + i, 0x500605B000000010) for i in range(8)]),
            ("port method", ("sasadd=500605B000000010", "methodport"),
             (page(15, 1, sas_io_unit_page1([0, 0, 1, 1, 2, 2, 3, 3]), ext=0x10, attributes=0x10),),
             [(0x500605B000000010 + i // 2, names[i]) for i in range(8)]),
        ]
        for name, words, pages, expected in cases:
            with self.subTest(name):
                h = self.host(*pages)
                result = h.run("/c2", "set", *words, "J")
                self.clean(result)
                rows = result.json()["Controllers"][0]["Response Data"]["Controller Properties"]
                self.assertEqual("SAS Address", rows[0]["Ctrl_Prop"])
                self.assertEqual(expected, entries(stored_page(h, 9, 5)))
                self.assertTrue(any(" reset " in line for line in result.trace), result.trace)

    def test_the_port_method_reads_no_port_beyond_the_page(self):
        h = self.host(page(15, 1, sas_io_unit_page1([0, 1]), ext=0x10, attributes=0x10))
        result = h.run("/c2", "set", "sasadd=500605B000000010", "methodport", "J")
        self.assertEqual(255, result.code)
        self.assertEqual("Failed to get GetSasIoUnit1", status(result)["Description"])
        self.assertEqual(mfg_page5(), stored_page(h, 9, 5))


class HostTraceBuffer(Case):
    def host(self):
        h = base.Host(with_pages(page(9, 11, mfg_page11(256, 64, 16), attributes=0x20)))
        self.hosts.append(h)
        return h

    def test_sizes_at_their_limits_are_written(self):
        h = self.host()
        result = h.run("/c2", "set", "htbparams", "maxsize=128", "minsize=0", "decrementsize=255", "J")
        self.clean(result)
        c = result.json()["Controllers"][0]
        self.assertEqual("Host Trace Buffer parameters successfully programmed on this controller. Please reboot the "
                         "system for the changes to take effect.", c["Command Status"]["Description"])
        self.assertEqual([{"Ctrl_Prop": "Host Trace Buffer Maximum Size", "Value": "128KB"},
                          {"Ctrl_Prop": "Host Trace Buffer Minimum Size", "Value": "0KB"},
                          {"Ctrl_Prop": "Host Trace Buffer Decrement Size", "Value": "255KB"}],
                         c["Response Data"]["Controller Properties"])
        self.assertEqual(mfg_page11(128, 0, 255), stored_page(h, 9, 11))

    def test_off_writes_zero_sizes(self):
        h = self.host()
        result = h.run("/c2", "set", "htbparams=off", "J")
        self.clean(result)
        c = result.json()["Controllers"][0]
        self.assertEqual("Host Trace Buffer disabled successfully on this controller. Please reboot the system for "
                         "the changes to take effect.", c["Command Status"]["Description"])
        self.assertNotIn("Controller Properties", c.get("Response Data", {}))
        self.assertEqual(mfg_page11(0, 0, 0), stored_page(h, 9, 11))

    def test_sizes_out_of_range_are_refused(self):
        cases = [
            ((127, 0, 0), "Host Trace Buffer maximum size",
             "valid range of Host trace buffer max size is 128<=val<=65535 KB"),
            ((65536, 0, 0), "Host Trace Buffer maximum size",
             "valid range of Host trace buffer max size is 128<=val<=65535 KB"),
            ((200, 300, 0), "Host Trace Buffer minimum size", "Minimum trace buffer size is greater than maximum size"),
            ((200, 100, 256), "Host Trace Buffer decrement size",
             "valid range of Host trace buffer decrement size is 0<=val<=255 KB"),
        ]
        for sizes, prop, message in cases:
            with self.subTest(sizes=sizes):
                h = self.host()
                result = h.run("/c2", "set", "htbparams", "maxsize=%d" % sizes[0], "minsize=%d" % sizes[1],
                               "decrementsize=%d" % sizes[2], "J")
                self.assertNotEqual(0, result.code)
                row = status(result)["Detailed Status"][0]
                self.assertEqual((prop, message), (row["Ctrl_Prop"], row["ErrMsg"]))
                self.assertEqual(mfg_page11(256, 64, 16), stored_page(h, 9, 11))

    def test_a_missing_page_11(self):
        result = self.run_on(adapter_host(), "/c2", "set", "htbparams=off", "J")
        self.assertNotEqual(0, result.code)
        s = status(result)
        self.assertEqual("man page 11 is not supported.", s["Description"])
        self.assertEqual("Host Trace Buffer parameters", s["Detailed Status"][0]["Ctrl_Prop"])


if __name__ == "__main__":
    e2ecase.main()
