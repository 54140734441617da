"""SSD-cache VDs through the real binary: /c0 add vd cc ... assignvds=, the association list the
controller keeps, and their deletion with and without the cc option."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2ecase  # noqa: E402
import simhost as sh  # noqa: E402
from e2ecase import expect, fail  # noqa: E402,F401
import vdfixture as vf  # noqa: E402
import simhost

# No case here reads a trace: the runs write none.
simhost.TRACED = False

ALL_OPS = 0xFFFFFFFF


def run(words, state=None, state_path=None):
    r = sh.run(["/c0"] + words.split() + ["J"], state=state, state_path=state_path)
    try:
        status = json.loads(r.stdout)["Controllers"][0]["Command Status"]
    except (ValueError, KeyError, IndexError) as e:
        status = {"Description": "not one JSON answer: %s" % e}
    return r, status, (r.state["controllers"][0] if r.state else {})


def cache_host(max_gb=1024, current_gb=None, capabilities=("ldSupportSscWriteBack", "ldSupportSscAssociation",
                                                          "supportAllowedOperations"), vds=2):
    """VDs 0..vds-1 on HDDs 0 and 1, two free SSDs of 1 TB in slots 2 and 3 (a mirror of them is
    931 GB); the controller's SSD cache at most `max_gb`, the size in use as its cache VDs give it
    unless `current_gb` says otherwise."""
    lds = [sh.logical_drive(t, 0, blocks=1000000, start_block=t * 1000000, allowedOps=ALL_OPS) for t in range(vds)]
    c = vf.ctrl(vf.drives(2, state="online") + vf.drives(2, first=2, media="SSD"), capabilities=capabilities,
                arrays=[sh.array(0, [0, 1])], logical_drives=lds)
    c["profile"]["infoBytes"] = {"1936": "%02x%02x" % (max_gb & 0xFF, max_gb >> 8)}
    if current_gb is not None:
        c["profile"]["currentSscSize"] = current_gb
    return vf.host(c)


def ssc_rows(status):
    return [(row["VD"], row["Status"], row["ErrMsg"]) for row in status.get("Detailed Status", [])]


class CacheVd(e2ecase.Case):
    def test_cache_vd_add_refusals_and_delete(self):
        # A cache VD on the SSDs caching VD 0 and VD 1: the rows are shown with the success.
        r, status, ctrl = run("add vd cc r1 drives=252:2-3 wb assignvds=0,1", cache_host())
        cache = [ld for ld in ctrl.get("logicalDrives", []) if ld.get("sscdType")]
        expect("cache VD", (r.code, status.get("Description"), ssc_rows(status), [ld.get("sscTargetIds") for ld in cache]),
               (0, "Add VD Succeeded.", [(0, "Success", "-"), (1, "Success", "-")], [[0, 1]]))
        r, status, ctrl = run("add vd cc r1 drives=252:2-3 wb assignvds=0,0", cache_host())
        expect("the same VD twice", (r.code, ssc_rows(status)),
               (255, [(0, "Success", "-"), (0, "Failed", "SSD Caching is already enabled")]))

        # With extended SSD-cache sizes the new cache VD gets what is left of the maximum; when the cache
        # already configured reaches the maximum, nothing is left (no wrapped size).
        GB = 2097152
        for configured_gb, code, blocks in ((1, 0, 3 * GB), (4, 255, None)):
            state = cache_host(max_gb=4, current_gb=1, capabilities=("ldSupportSscWriteBack", "ldSupportSscAssociation",
                                                                      "supportAllowedOperations", "supportExtendedSscSize"))
            state["controllers"][0]["drives"] += vf.drives(2, first=4, media="SSD", state="online")
            state["controllers"][0]["arrays"].append(sh.array(1, [4, 5]))
            state["controllers"][0]["logicalDrives"].append(sh.logical_drive(9, 1, blocks=configured_gb * GB, sscdType=1))
            r, status, ctrl = run("add vd cc r1 drives=252:2-3 wb", state)
            made = [ld["spans"][0]["blocks"] for ld in ctrl.get("logicalDrives", []) if ld.get("sscdType") and ld["targetId"] != 9]
            expect("cache of %d GB configured" % configured_gb, (r.code, made, status.get("Description") if code else None),
                   (code, [blocks] if blocks else [], "Maximum Tiervane size is already configured" if code else None))

        # The controller's SSD-cache sizes (maximum, configured): room when the maximum is not 0
        # and the configured size within it, none left at the maximum.
        # (The 931 GB mirror itself must fit in what is left, or the controller refuses it.)
        for max_gb, current_gb, code, description in ((0, 0, 255, "Tiervane is not supported"),
                                                      (1024, 1025, 255, "Tiervane is not supported"),
                                                      (1024, 1024, 255, "Maximum Tiervane size is already configured"),
                                                      (1024, 3, 0, "Add VD Succeeded.")):
            r, status, ctrl = run("add vd cc r1 drives=252:2-3", cache_host(max_gb=max_gb, current_gb=current_gb))
            expect("cache sizes %d/%d" % (max_gb, current_gb),
                   (r.code, status.get("Description"), len(ctrl.get("logicalDrives", []))),
                   (code, description, 3 if code == 0 else 2))

        # Without extended sizes the cache VD takes the drives whole: beyond the maximum the
        # controller refuses it.
        r, status, ctrl = run("add vd cc r1 drives=252:2-3 wb", cache_host(max_gb=512))
        expect("beyond the maximum", (r.code, status.get("Description"), len(ctrl.get("logicalDrives", []))),
               (107, "SSC memory is unvailable to complete the operation", 2))
        r, status, ctrl = run("add vd cc r0 drives=252:2 wb", cache_host(max_gb=1024))
        expect("a cache VD in use counts", (r.code, status.get("Description")), (0, "Add VD Succeeded."))
        r, status, ctrl = run("add vd cc r0 drives=252:3 wb", state=r.state)
        expect("no room for a second", (r.code, status.get("Description"), len(ctrl.get("logicalDrives", []))),
               (107, "SSC memory is unvailable to complete the operation", 3))

        # Refusals before anything is built.
        for name, state, words, description in [
            ("no SSD cache", cache_host(max_gb=0), "add vd cc r1 drives=252:2-3", "Tiervane is not supported"),
            ("cache full", cache_host(max_gb=512, current_gb=512), "add vd cc r1 drives=252:2-3",
             "Maximum Tiervane size is already configured"),
            ("write-back without support", cache_host(capabilities=("ldSupportSscAssociation",)),
             "add vd cc r1 drives=252:2-3 wb", "Tiervane doesn't support WriteBack Mode"),
            ("HDDs", cache_host(), "add vd cc r0 drives=252:1-2", "Some of the PDs specified are not SSD"),
            ("level 6", cache_host(), "add vd cc r6 drives=252:2-3", "Invalid RAID level specified for creating Tiervane VD"),
        ]:
            r, status, ctrl = run(words, state)
            expect(name, (r.code, status.get("Description"), len(ctrl.get("logicalDrives", []))), (255, description, 2))

        # Deleting the cache VD needs cc; its row keeps "Failed" with code 0 and the disassociation
        # text, which only a failing command prints; alone, the deletion succeeds and exits 0.
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "vd-cache-%d.json" % os.getpid())
        sh.write_state(path, cache_host())
        r, _, _ = run("add vd cc r1 drives=252:2-3 wb assignvds=0", state_path=path)
        r, status, ctrl = run("/v2 del cc", state=r.state)
        expect("cache VD alone", (r.code, status.get("Status"), status.get("Description"), "Detailed Status" in status,
                                  [ld["targetId"] for ld in ctrl["logicalDrives"]]),
               (0, "Success", "Delete VD succeeded", False, [0, 1]))
        r, status, ctrl = run("/v2 del", state_path=path)
        expect("cache VD without cc", (r.code, status.get("Description"), len(ctrl["logicalDrives"])),
               (255, "option cc|tiervane missing", 3))
        r, status, ctrl = run("/v0 del cc", state_path=path)
        expect("ordinary VD with cc", (r.code, status.get("Description"), len(ctrl["logicalDrives"])),
               (255, "VD is not Tiervane", 3))
        r, status, ctrl = run("/v0,2 del cc", state_path=path)
        expect("both with cc", (r.code, [(row["VD"], row["Status"], row["ErrCd"], row["ErrMsg"])
                                         for row in status["Detailed Status"]],
                                [ld["targetId"] for ld in ctrl["logicalDrives"]]),
               (255, [(0, "Failed", 255, "VD is not Tiervane"),
                      (2, "Failed", 0, "Disassociation may take some time and TVVD will be deleted Later.")], [0, 1]))
        os.remove(path)


if __name__ == "__main__":
    e2ecase.main()
