"""End-to-end: SPDM certificate slots of an IT adapter (/c2 show|export|import|set|get security
spdm) through its library's emulated firmware commands and the simulated IOC's security tool."""

import json
import os

import e2ecase

import it_e2e as base
from it_e2e import page
from itctrl_e2e import Case, adapter_host, mfg_ext50
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

PLATFORM_SECURITY = 12 | 1 << 22
SUBJECT = "CN=adapter,O=example"


def spdm_host(security=True, capable=True, groups=((0x11, 0x41), (0x80, 0x01)), **settings):
    host = adapter_host([page(15, 50, mfg_ext50(list(groups)), ext=26)],
                        facts={"capabilities": PLATFORM_SECURITY if capable else 12})
    if security:
        host["adapters"][0]["security"] = dict(settings)
    return host


class Spdm(Case):
    shards = 3

    def host(self, **how):
        h = base.Host(spdm_host(**how))
        self.hosts.append(h)
        return h

    def file(self, h, name, content):
        p = os.path.join(h.dir, name)
        with open(p, "wb") as f:
            f.write(content)
        return p

    def run_spdm(self, h, words):
        return h.run("/c2", *words.split(), "J")

    def status(self, result):
        return result.json()["Controllers"][0]["Command Status"]

    def slot_row(self, h, group, slot):
        result = self.run_spdm(h, "show security spdm slotgroup=%d slot=%d" % (group, slot))
        self.clean(result)
        return result.json()["Controllers"][0]["Response Data"]["Slot Status Details"][0]

    def test_export_import_get_and_invalidate_round_trip(self):
        h = self.host()
        self.assertEqual({"SlotGroup": 1, "Slot": 1, "IsEmpty": "Yes", "ContainsCertificate": "No"},
                         self.slot_row(h, 1, 1))
        subject = self.file(h, "subject.txt", ("  %s \r\n" % SUBJECT).encode())
        csr = os.path.join(h.dir, "csr.pem")
        result = self.run_spdm(h, "export security spdm slotgroup=1 slot=1 subject=%s file=%s" % (subject, csr))
        self.clean(result)
        self.assertEqual("Export Certificate Signing Request", self.status(result)["Description"])
        with open(csr, "rb") as f:
            text = f.read().decode()
        self.assertIn("slot 1:1 subject %s\n" % SUBJECT, text)
        self.assertTrue(text.startswith("-----BEGIN CERTIFICATE REQUEST-----"))

        chain = b"\x30\x82\x10\x00" + bytes(range(1, 255)) * 16
        chain = chain[:4096]
        result = self.run_spdm(h, "import security spdm slotgroup=1 slot=1 file=%s seal" %
                               self.file(h, "chain.der", chain))
        self.clean(result)
        self.assertEqual("Import Certificate Chain", self.status(result)["Description"])
        self.assertEqual({"SlotGroup": 1, "Slot": 1, "IsEmpty": "No", "ContainsCertificate": "Yes", "Sealed": "Yes",
                          "Base Algorithm": "TPM_ALG_ECDSA_ECC_NIST_P384", "Hash Algorithm": "TPM_ALG_SHA_256"},
                         self.slot_row(h, 1, 1))
        got = os.path.join(h.dir, "got.der")
        self.clean(self.run_spdm(h, "get security spdm slotgroup=1 slot=1 file=%s" % got))
        with open(got, "rb") as f:
            self.assertEqual(chain.rstrip(b"\0"), f.read())

        result = self.run_spdm(h, "set security spdm slotgroup=1 slot=1 invalidate force")
        self.assertNotEqual(0, result.code)
        self.assertEqual("Contents of the specifed slot cannot be altered.", self.status(result)["Description"])
        self.assertEqual("Yes", self.slot_row(h, 1, 1)["Sealed"])

    def test_an_unsealed_slot_is_invalidated_only_with_force(self):
        h = self.host()
        subject = self.file(h, "subject.txt", SUBJECT.encode())
        self.clean(self.run_spdm(h, "export security spdm slotgroup=0 slot=1 subject=%s file=%s" %
                                 (subject, os.path.join(h.dir, "csr"))))
        self.clean(self.run_spdm(h, "import security spdm slotgroup=0 slot=1 file=%s" %
                                 self.file(h, "c.der", b"\x30\x03\x02\x01\x05")))
        self.assertEqual("No", self.slot_row(h, 0, 1)["Sealed"])
        result = self.run_spdm(h, "set security spdm slotgroup=0 slot=1 invalidate")
        self.assertEqual(255, result.code)
        self.assertEqual("Yes", self.slot_row(h, 0, 1)["ContainsCertificate"])
        result = self.run_spdm(h, "set security spdm slotgroup=0 slot=1 invalidate force")
        self.clean(result)
        self.assertEqual("Invalidate Slot Certificate Chain", self.status(result)["Description"])
        self.assertEqual({"SlotGroup": 0, "Slot": 1, "IsEmpty": "Yes", "ContainsCertificate": "No"},
                         self.slot_row(h, 0, 1))
        result = self.run_spdm(h, "get security spdm slotgroup=0 slot=1 file=%s" % os.path.join(h.dir, "x"))
        self.assertEqual("Security page is empty for this slot", self.status(result)["Description"])

    def test_refusals_of_the_firmware_carry_their_texts(self):
        chain = b"\x30\x01\x00"
        cases = [
            ("import without an export", {}, None, "import security spdm slotgroup=0 slot=0 file=%(chain)s",
             "Import initiated without export or another import in process."),
            ("a chain that is no DER sequence", {}, "export", "import security spdm slotgroup=0 slot=0 file=%(bad)s",
             "Imported certificate chain failed firmware validation."),
            ("a second export elsewhere", {}, "export",
             "export security spdm slotgroup=1 slot=0 subject=%(subject)s file=%(csr)s",
             "Another export operation in process."),
            ("firmware without the tool", {"security": False}, None,
             "set security spdm slotgroup=0 slot=0 invalidate force", "Invalid data"),
            ("a CSR longer than its area", {"csrLength": 1025}, None,
             "export security spdm slotgroup=0 slot=0 subject=%(subject)s file=%(csr)s", "Incorrect data size"),
            ("a chain file over 4096 bytes", {}, "export", "import security spdm slotgroup=0 slot=0 file=%(big)s",
             "File size is more than 4096 bytes"),
            ("a slot group beyond the page's", {}, None, "show security spdm slotgroup=2 slot=0", "Invalid Slotgroup"),
            ("a slot group above 255", {}, None, "show security spdm slotgroup=256 slot=0", "Invalid Slotgroup"),
            ("no platform security", {"capable": False}, None, "show security spdm slotgroup=0 slot=0",
             "Platform security feature is not supported"),
        ]
        for name, how, before, words, text in cases:
            with self.subTest(name):
                h = self.host(**how)
                names = {"chain": self.file(h, "chain.der", chain), "bad": self.file(h, "bad.der", b"\x04\x01\x00"),
                         "big": self.file(h, "big.der", b"\x30" * 4097),
                         "subject": self.file(h, "subject.txt", SUBJECT.encode()),
                         "csr": os.path.join(h.dir, "csr.pem")}
                if before:
                    self.clean(self.run_spdm(h, "export security spdm slotgroup=0 slot=0 subject=%(subject)s "
                                                "file=%(csr)s" % names))
                    os.remove(names["csr"])
                result = self.run_spdm(h, words % names)
                self.assertNotEqual(0, result.code, result.stdout)
                self.assertEqual("Failure", self.status(result)["Status"])
                self.assertEqual(text, self.status(result)["Description"])
                if name == "a CSR longer than its area":
                    with open(names["csr"], "rb") as f:
                        self.assertEqual(b"", f.read())


class OutOfBand(Case):
    def test_oob_settings_are_refused_on_an_it_adapter(self):
        for words in (("show", "oob"), ("set", "oob", "mode=pcie", "maxpayloadsize=64", "maxpacketsize=128")):
            with self.subTest(words=words):
                result = self.run_on(adapter_host(), "/c2", *words, "J")
                self.assertEqual(255, result.code)
                self.assertEqual("Unsupported Command.",
                                 result.json()["Controllers"][0]["Command Status"]["Description"])


if __name__ == "__main__":
    e2ecase.main()
