"""A drive group with a missing member, through the real binary on hosts of their own: the foreign
commands and turning JBOD mode off look only at the drives that are there."""
import e2ecase

import simhost as sh

FOREIGN_IMPORT, FOREIGN_CLEAR = 0x04060400, 0x04060500
NOTHING_FOREIGN = "Couldn't find any foreign Configuration"
OS_FS = "Drive has OS/FS! Use 'force' option to confirm"


def mbr_sector():
    sector = bytearray(512)
    sector[446], sector[450] = 0x80, 0x83
    sector[454:458] = (2048).to_bytes(4, "little")
    sector[458:462] = (4096).to_bytes(4, "little")
    sector[510:512] = b"\x55\xaa"
    return sector.hex()


def host(missing=True, foreign=False, jbod_sectors=None):
    """An optimal RAID 1 (drives 0, 1); a RAID 1 of drive 2 and, with `missing`, a missing member
    (else drive 6); a blank JBOD (drive 3, or one with `jbod_sectors`); drives 4 and 5 free, or
    carrying a foreign RAID 1 with `foreign`."""
    jbod = sh.drive(3, 3, state="jbod")
    if jbod_sectors is not None:
        jbod["sectors"] = jbod_sectors
    drives = [sh.drive(0, 0, state="online"), sh.drive(1, 1, state="online"), sh.drive(2, 2, state="online"), jbod,
              sh.drive(4, 4), sh.drive(5, 5)]
    second = sh.array(1, [2], missing=1)
    if not missing:
        drives.append(sh.drive(6, 6, state="online"))
        second = sh.array(1, [2, 6])
    c = sh.controller(0, enclosures=[sh.enclosure(252, slots=12)], drives=drives,
                      arrays=[sh.array(0, [0, 1]), second],
                      logical_drives=[sh.logical_drive(0, 0, name="boot"), sh.logical_drive(1, 1, name="data")])
    c["profile"]["capabilities"].append("supportEnhancedForeignImport")
    if foreign:
        c["foreignConfigs"] = [sh.foreign_config(arrays=[sh.array(0, [4, 5])],
                                                 logical_drives=[sh.logical_drive(0, 0, name="moved")])]
    return sh.host(c)


# The controller's entry of a J run (the harness's one JSON helper).
answer = e2ecase.answer


class ForeignCommands(e2ecase.Case):
    def test_nothing_foreign_beside_a_missing_member(self):
        for words in ("/c0/fall show", "/c0/fall import", "/c0/fall del", "/c0/fall import preview"):
            for missing in (True, False):
                with self.subTest(command=words, missing=missing):
                    r = sh.run(words.split() + ["J"], state=host(missing=missing))
                    status = answer(r)["Command Status"]
                    self.assertEqual((status["Status"], status["Description"], r.code),
                                     ("Success", NOTHING_FOREIGN, 0))
                    self.assertNotIn("Response Data", answer(r))
                    self.assertFalse({FOREIGN_IMPORT, FOREIGN_CLEAR} & set(r.dcmds()))

    def test_foreign_configuration_beside_a_missing_member(self):
        r = sh.run(["/c0/fall", "show", "J"], state=host(foreign=True))
        data = answer(r)["Response Data"]
        self.assertEqual([(row["DG"], row["State"]) for row in data["FOREIGN CONFIGURATION"]], [(0, "Frgn")])
        self.assertEqual(data["Total foreign Drive Groups"], 1)
        # The missing member is no drive, so no drive locked by a foreign key either.
        self.assertNotIn("Total Locked Foreign PDs", data)
        self.assertEqual(r.code, 0)

        cases = [
            ("/c0/fall import", "Successfully imported foreign configuration", FOREIGN_IMPORT, 3),
            ("/c0/fall del", "Successfully deleted foreign configuration", FOREIGN_CLEAR, 2),
        ]
        for words, description, opcode, arrays in cases:
            with self.subTest(command=words):
                r = sh.run(words.split() + ["J"], state=host(foreign=True))
                status = answer(r)["Command Status"]
                self.assertEqual((status["Status"], status["Description"], r.code), ("Success", description, 0))
                self.assertIn(opcode, r.dcmds())
                c = r.state["controllers"][0]
                self.assertEqual((len(c["arrays"]), c.get("foreignConfigs", [])), (arrays, []))


class JbodOff(e2ecase.Case):
    def test_only_jbod_drives_are_scanned(self):
        cases = [
            # (name, host, expected Detailed Status / property rows, exit)
            ("blank JBOD, missing member", host(), ("Success", [("JBOD", "OFF")]), 0),
            ("blank JBOD, no missing member", host(missing=False), ("Success", [("JBOD", "OFF")]), 0),
            ("partitioned JBOD, missing member", host(jbod_sectors={"0": mbr_sector()}), ("Failure", [OS_FS]), 255),
        ]
        for name, state, (want_status, want_rows), want_code in cases:
            with self.subTest(name):
                r = sh.run(["/c0", "set", "jbod=off", "J"], state=state)
                doc = answer(r)
                status = doc["Command Status"]
                if want_status == "Success":
                    got = [(row["Ctrl_Prop"], row["Value"]) for row in doc["Response Data"]["Controller Properties"]]
                else:
                    got = [row["ErrMsg"] for row in status["Detailed Status"]]
                self.assertEqual((status["Status"], got, r.code), (want_status, want_rows, want_code))


if __name__ == "__main__":
    e2ecase.main()
