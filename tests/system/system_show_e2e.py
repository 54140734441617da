"""show, show ctrlcount and show all without a controller, through the real binary.

Every JSON answer is parsed with Python's json module and must be the only thing on standard
output; text and JSON are compared with the goldens in golden/ (UPDATE_GOLDEN=1 rewrites them).

The goldens are the program's own output: they lock the layout only, not the values; the values that
matter are written by hand in the checks and case tables here.
"""
import json

import e2ecase
import fixtures as fx
import simhost as sh
from classic_hosts import classic_driver, classic_host

# No case here reads a trace: the runs write none.
sh.TRACED = False

c = fx.Checks()

HOSTS = {
    "default": (classic_host(), "ravcli"),
    "three": (fx.three_controllers(), "ravcli"),
    "three_oem3": (fx.three_controllers(3), "ravcli"),
    "three_valtcli": (fx.three_controllers(2), "valtcli"),
    "empty": (sh.host(), "ravcli"),
}
COMMANDS = {"show": "show", "ctrlcount": "show ctrlcount", "show_all": "show all"}


def golden_check(host, state, program):
    """Every command on one host, text and JSON, against the goldens."""
    for tag, words in COMMANDS.items():
        t = fx.run(words, state, program)
        j = fx.run(words + " J", state, program)
        doc = c.document(j)
        name = "%s_%s" % (host, tag)
        c.expect(name + ": one answer", len(doc["Controllers"]), 1)
        status = doc["Controllers"][0].get("Command Status", {})
        c.expect(name + ": exit 0 on success", j.code == 0, status.get("Status") == "Success")
        c.expect(name + ": text and J exit alike", t.code, j.code)
        c.golden(name + ".txt", "== %s (exit %d)\n%s" % (words, t.code, t.stdout))
        c.golden(name + ".json", json.dumps({"exit": j.code, "answer": doc}, indent=1) + "\n")


def data(words, state=None, program="ravcli", **kw):
    doc = c.document(fx.run(words + " J", state, program, **kw))["Controllers"][0]
    return doc.get("Command Status", {}), doc.get("Response Data", {})


def rows_check():
    status, d = data("show ctrlcount", fx.three_controllers())
    c.expect("ctrlcount: the count", d, {"Controller Count": 3})
    c.expect("ctrlcount: status members", list(status),
             ["CLI Version", "Operating system", "Status Code", "Status", "Description"])

    status, d = data("show", fx.three_controllers())
    c.expect("show: status", (status.get("Status"), status.get("Description")), ("Success", "None"))
    c.expect("show: host members", [k for k in d if k not in ("System Overview", "Legacy Message")][:1],
             ["Number of Controllers"])
    rows = d.get("System Overview", [])
    c.expect("show: one row per controller", [r.get("Ctl") for r in rows], [0, 1, 2])
    first = rows[0] if rows else {}
    # Two degraded groups with one VD each; the battery needs attention.
    c.expect("show: controller 0 row", {k: first.get(k) for k in ("Model", "PDs", "DGs", "DNOpt", "VDs", "VNOpt", "BBU")},
             {"Model": "VastaRAID9760-16i", "PDs": 6, "DGs": 2, "DNOpt": 2, "VDs": 2, "VNOpt": 2, "BBU": "NdAtn"})
    c.expect("show: no battery", [r.get("BBU") for r in rows[1:]], ["N/A", "N/A"])
    # Legends are part of the text form only.
    c.expect("show: legend without OEM wording", "\nCtl=Controller Index|" in fx.run("show", fx.three_controllers()).stdout,
             True)

    # With the OEM wording the battery word comes from the status bits (bit 5 alone: none of its).
    oem = fx.three_controllers()
    oem["controllers"][0]["oemId"] = 3
    _, d = data("show", oem)
    c.expect("OEM show: legend", "\nCtl=Adapter Index|DGs=Arrays|VDs=Virtual drives/Logical drives|Fld=Failed\n"
             in fx.run("show", oem).stdout, True)
    c.expect("OEM show: battery word", d.get("System Overview", [{}])[0].get("BBU"), "Fld")

    status, d = data("show", sh.host())
    c.expect("no controller: host only", (list(d)[:1], "System Overview" in d, status.get("Status")),
             (["Number of Controllers"], False, "Success"))


def need_attention_check():
    status, d = data("show all", fx.three_controllers())
    c.expect("show all: status", status.get("Status"), "Success")
    na = d.get("Need Attention", {})
    c.expect("show all: controllers with such drives", list(na), ["Controller 0"])
    c.expect("show all: by enclosure and slot", [r.get("EID:Slt") for r in na.get("Controller 0", [])],
             ["8:1", "8:3", "8:5"])
    keys = [k for k in d if k != "Legacy Message"]
    c.expect("show all: member order", keys[-2:], ["System Overview", "Need Attention"])

    # Controller 1 alone has nothing to attend to: no table and no drive legend.
    calm = fx.three_controllers()
    calm["controllers"] = calm["controllers"][1:]
    _, d = data("show all", calm)
    c.expect("calm host: no need-attention table", "Need Attention" in d, False)

    # A drive list that cannot be read fails the status, the overview still shows.
    failing = fx.three_controllers()
    failing["faults"] = [sh.fault(sh.DCMD, status=3, opcode=0x02010000, ctrl=2, count=99)]
    status, d = data("show all", failing)
    c.expect("failing walk: status", status.get("Status"), "Failure")
    c.expect("failing walk: overview kept", "System Overview" in d, True)


def it_adapter_check():
    # The classic driver host has one IT adapter; it gets a row of its own and breaks nothing.
    r = fx.run("show J", fx.three_controllers(), driver=classic_driver())
    d = c.document(r)["Controllers"][0].get("Response Data", {})
    it = d.get("IT System Overview", [])
    c.expect("IT adapter: one row after the RAID rows", [row.get("Ctl") for row in it], [3])
    c.expect("IT adapter: row members", list(it[0]) if it else [],
             ["Ctl", "Model", "AdapterType", "VendId", "DevId", "SubVendId", "SubDevId", "PCI Address"])
    c.expect("IT adapter: exit", r.code, 0)


def refusal_check():
    # A busy controller and an image file that is not there: one failed answer, exit non-zero.
    busy = sh.host(sh.controller(0), faults=[sh.fault(sh.DCMD, status=sh.BUSY, opcode=sh.OEM_INFO_GET)])
    for name, words, state in (("busy controller", "show J", busy), ("image file", "show file=image.rom J", classic_host())):
        r = fx.run(words, state)
        doc = c.document(r)
        c.expect(name + ": one failed answer", [a.get("Command Status", {}).get("Status") for a in doc["Controllers"]],
                 ["Failure"])
        c.expect(name + ": exit non-zero", r.code != 0, True)


class Golden(e2ecase.Case):
    shards = 3

    @e2ecase.cases([(host, state, program) for host, (state, program) in HOSTS.items()])
    def test_golden(self, host, state, program):
        golden_check(host, state, program)


class Refusal(e2ecase.Case):
    def test_refusal(self):
        refusal_check()


class Rows(e2ecase.Case):
    def test_rows(self):
        rows_check()


class NeedAttention(e2ecase.Case):
    def test_need_attention(self):
        need_attention_check()


class ItAdapter(e2ecase.Case):
    def test_it_adapter(self):
        it_adapter_check()


if __name__ == "__main__":
    e2ecase.main()
