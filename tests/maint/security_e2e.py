"""The drive-security lock key through the real binary: create, key id, re-key, compare, delete, the
key token file, and that no key text reaches the debug log or the simulated host's state."""
import os
import shutil
import sys
import tempfile

import e2ecase
import simhost as sh
from maintcheck import data, detail, expect, outcome, status

KEY_CREATE, KEY_VERIFY, KEY_REKEY, KEY_DESTROY, KEYID_SET = 0x01150100, 0x01150500, 0x01150700, 0x01150900, 0x01150302
K1, K2, PHRASE = "Aa1!bbbb", "Zz9#yyyy", "Pp5$qqqqq"
files = sh.scratch_dir("ravcli-keys-")


def host(secure=True, oem=0):
    c = sh.controller(0, oem_id=oem)
    if secure:
        c["profile"]["capabilities"].append("supportSecurity")
    return sh.host(c)


class Ctrl:
    """One controller whose state persists across the runs of a case."""

    def __init__(self, secure=True, oem=0):
        self.path = os.path.join(tempfile.mkdtemp(dir=files), "state.json")
        sh.write_state(self.path, host(secure, oem))
        # OEM 2 controllers belong to the OEM edition.
        self.program = "valtcli" if oem == 2 else "ravcli"

    def run(self, *words):
        return sh.run(list(words) + ["J"], state_path=self.path, program=self.program)


def summary(r):
    """(Status, Description, exit code, rows as (Method, Result, ErrMsg)) with the exit rule checked."""
    s = r.json()["Controllers"][0]["Command Status"]
    if (s["Status"] == "Success") != (r.code == 0):
        e2ecase.fail("exit %d disagrees with %s: %s" % (r.code, s["Status"], r.stdout[:400]))
    rows = s.get("Detailed Status", []) + r.json()["Controllers"][0].get("Response Data", {}).get(
        "Controller Properties", [])
    return s["Status"], s["Description"], r.code, [(x["Method"], x["Result"], x.get("ErrMsg")) for x in rows]


def key_file(text):
    path = os.path.join(files, "keys%d.txt" % len(os.listdir(files)))
    with open(path, "w") as f:
        f.write(text)
    return path


def create_cases():
    c = Ctrl(secure=False)
    r = c.run("/c0", "set", "securitykey=" + K1)
    expect("security off", (summary(r), KEY_CREATE in r.dcmds()),
           (("Failure", "None", 255, [("Set Security", "Security Not Enabled", None)]), False))
    r = c.run("/c0", "delete", "securitykey")
    expect("delete with security off", summary(r)[2:], (255, [("delete Key", "Security Not Enabled", None)]))

    c = Ctrl()
    r = c.run("/c0", "set", "securitykey=" + K1, "passphrase=" + PHRASE)
    expect("create", summary(r), ("Success", "None", 0, [("set Key", "Success", None)]))
    r = c.run("/c0", "set", "securitykey=" + K2)
    expect("a second key", (summary(r), KEY_CREATE in r.dcmds()),
           (("Failure", "None", 255, [("Set Security", "FW Already Has Key", None)]), False))
    # A key id alone is carried out on a controller that has a key; 256 characters fit, 257 do not.
    r = c.run("/c0", "set", "securitykey", "keyid=" + "k" * 256)
    expect("key id of 256", (summary(r), KEYID_SET in r.dcmds(),
                             r.state["controllers"][0]["security"]["keyId"]),
           (("Success", "None", 0, [("set Keyid", "Success", None)]), True, "k" * 256))
    r = c.run("/c0", "set", "securitykey", "keyid=" + "k" * 257)
    expect("key id of 257", (summary(r), KEYID_SET in r.dcmds()),
           (("Failure", "None", 255, [("set Keyid", "KeyId Wrong Length", None)]), False))

    for oem, want in ((2, ("Success", "None", 0, [("set Key", "Success", None)])),
                      (0, ("Failure", "Invalid Key", 255, [("Set Security", "-", "Invalid Key")]))):
        c = Ctrl(oem=oem)
        r = c.run("/c0", "set", "securitykey=weak", "passphrase=" + PHRASE)
        expect("weak key, strong pass phrase, OEM %d" % oem, summary(r), want)
    # With OEM 2 the pass phrase became the key.
    r = c.run("/c0", "compare", "securitykey=" + PHRASE)
    expect("OEM 0 made no key", summary(r)[2], 72)
    c = Ctrl(oem=2)
    c.run("/c0", "set", "securitykey=weak", "passphrase=" + PHRASE)
    expect("OEM 2 pass phrase is the key", summary(c.run("/c0", "compare", "securitykey=" + PHRASE))[0], "Success")


def rekey_compare_delete_cases():
    c = Ctrl()
    c.run("/c0", "set", "securitykey=" + K1)
    r = c.run("/c0", "set", "securitykey=" + K2, "oldsecuritykey=Wrong1!x")
    expect("re-key with a wrong old key", summary(r), ("Failure", "None", 72, [("update Key", "-", "rekeyLock failed")]))
    expect("the old key still holds", summary(c.run("/c0", "compare", "securitykey=" + K1))[0], "Success")
    r = c.run("/c0", "set", "securitykey=" + K2, "oldsecuritykey=" + K1)
    expect("re-key", (summary(r), [d for d in r.dcmds() if d in (KEY_CREATE, KEY_REKEY)]),
           (("Success", "None", 0, [("update Key", "Success", None)]), [KEY_CREATE, KEY_REKEY]))
    r = c.run("/c0", "compare", "securitykey=" + K1)
    expect("compare with the replaced key", summary(r)[2:],
           (72, [("compare Key", "-", "Securitykey/Passphrase is not valid, authentication failed")]))
    expect("compare with the new key", summary(c.run("/c0", "compare", "securitykey=" + K2))[0], "Success")
    # Texts longer than the 104-byte records are refused before anything is sent.
    r = c.run("/c0", "compare", "securitykey=" + "A1!a" * 26)
    expect("compare key of 104", (summary(r)[2:], KEY_VERIFY in r.dcmds()),
           ((255, [("compare Key", "-", "Invalid Key")]), False))
    r = c.run("/c0", "set", "securitykey=" + K1, "oldsecuritykey=" + "A1!a" * 26)
    expect("old key of 104", (summary(r)[1:3], KEY_CREATE in r.dcmds()), (("Invalid Key", 255), False))
    r = c.run("/c0", "delete", "securitykey")
    expect("delete", (summary(r), KEY_DESTROY in r.dcmds()), (("Success", "None", 0, [("delete Key", "Success", None)]), True))
    r = c.run("/c0", "delete", "securitykey")
    expect("delete without a key", summary(r), ("Failure", "None", 255, [("delete Key", "There is no Security key", None)]))
    # Compare sends the verify request whether security is enabled or not.
    r = Ctrl(secure=False).run("/c0", "compare", "securitykey=" + K1)
    expect("compare with security off", (summary(r)[2], KEY_VERIFY in r.dcmds()), (72, True))


def token_file_cases():
    created = ("Success", "None", 0, [("set Key", "Success", None)])
    cases = [
        ("lower-case keyword", "set", "securitykey %s\n" % K1, created),
        ("comments and blank lines", "# keys\n\n   \nSECURITYKEY %s # the key\n" % K1, created),
        ("a keyword without a value is skipped", "PASSPHRASE\nSECURITYKEY %s\n" % K1, created),
        ("further words are ignored", "SECURITYKEY %s more words\n" % K1, created),
        ("unknown keyword", "SECURITYKEY %s\nCOLOUR blue\n" % K1, ("Failure", "invalid input", 255, [])),
        ("a tab joins keyword and value", "SECURITYKEY\t%s\n" % K1,
         ("Failure", "Invalid Key", 255, [("Set Security", "-", "Invalid Key")])),
        ("pass phrase alone", "PASSPHRASE %s\n" % PHRASE, ("Failure", "invalid options present in the file", 255, [])),
    ]
    for case in cases:
        name, text, want = case[0], case[-2], case[-1]
        r = Ctrl().run("/c0", "set", "securitykey", "file=" + key_file(text))
        expect("token file: " + name, summary(r), want)
    c = Ctrl()
    c.run("/c0", "set", "securitykey=" + K1)
    r = c.run("/c0", "set", "securitykey", "file=" + key_file("KEYID vault-7\n"))
    expect("token file: key id alone", (summary(r), r.state["controllers"][0]["security"]["keyId"]),
           (("Success", "None", 0, [("set Keyid", "Success", None)]), "vault-7"))
    r = c.run("/c0", "compare", "securitykey", "file=" + key_file("SECURITYKEY %s\n" % K1))
    expect("token file: compare", summary(r), ("Success", "None", 0, [("compare Key", "Success", None)]))
    r = c.run("/c0", "compare", "securitykey", "file=" + key_file("SECURITYKEY %s\nKEYID x\n" % K1))
    expect("token file: compare with a key id", (summary(r)[1:3], KEY_VERIFY in r.dcmds()),
           (("invalid options present in the file", 255), False))
    r = c.run("/c0", "compare", "securitykey", "file=" + os.path.join(files, "absent.txt"))
    expect("token file: missing", summary(r)[1:3], ("source file not found", 255))


def no_key_text_kept():
    """The debug log (at its most verbose) and the state file hold no key, old key or pass phrase."""
    path = os.path.join(tempfile.mkdtemp(dir=files), "state.json")
    sh.write_state(path, host())
    secrets = [K1, K2, PHRASE, "Cc3%dddd"]
    texts = []
    runs = [["/c0", "set", "securitykey=" + K1, "passphrase=" + PHRASE, "keyid=vault"],
            ["/c0", "set", "securitykey", "file=" + key_file("SECURITYKEY %s\nOLDSECURITYKEY %s\n" % (K2, K1))],
            ["/c0", "compare", "securitykey=Cc3%dddd"]]
    for words in runs:
        started = sh.start(words + ["J"], state_path=path)
        with open(os.path.join(started.workdir, "ravcliconf.ini"), "w") as f:
            f.write("DEBUGLEVEL=9\n")
        started._cleanup = False
        r = started.wait()
        with open(os.path.join(started.workdir, "ravcli.log"), errors="replace") as f:
            texts.append(f.read())
        shutil.rmtree(started.workdir, ignore_errors=True)
        with open(path) as f:
            texts.append(f.read())
    expect("key runs succeeded", summary(r)[2], 72)
    expect("the log was written", all("ScrtyCp::process" in t for t in texts[0::2]), True)
    expect("no key text kept", [s for s in secrets if any(s in t for t in texts)], [])


class Create(e2ecase.Case):
    def test_create(self):
        create_cases()


class RekeyCompareDelete(e2ecase.Case):
    def test_rekey_compare_delete(self):
        rekey_compare_delete_cases()


class TokenFile(e2ecase.Case):
    def test_token_file(self):
        token_file_cases()


class NoKeyTextKept(e2ecase.Case):
    def test_no_key_text_kept(self):
        no_key_text_kept()


if __name__ == "__main__":
    e2ecase.main()
