"""What no controller holds, judged on the configuration a state file keeps: the checks the writes of
the built-in host and the seeded walk share."""


def data_drives(level, drives):
    """Drives' worth of data a span of `drives` drives holds at primary level `level`."""
    return {0: drives, 1: drives // 2, 0x11: drives // 2, 5: drives - 1, 6: drives - 2}.get(level, 0)


def violations(state):
    """What no controller holds, in the configuration of each controller of `state`."""
    found = []
    for c in state["controllers"]:
        where = "/c%d" % c["id"]
        arrays = {a["ref"]: a for a in c.get("arrays", [])}
        owner = {}
        for ref, a in arrays.items():
            for row in a["drives"]:
                if "deviceId" not in row:
                    continue
                if row["deviceId"] in owner:
                    found.append("%s: drive %d in arrays %d and %d" % (where, row["deviceId"], owner[row["deviceId"]],
                                                                       ref))
                owner[row["deviceId"]] = ref
        for s in c.get("spares", []):
            if s["deviceId"] in owner:
                found.append("%s: spare %d is a member of array %d" % (where, s["deviceId"], owner[s["deviceId"]]))
        for ld in c.get("logicalDrives", []):
            recon = ld.get("recon", {})
            refs = [span["array"] for span in ld["spans"]]
            if len(refs) > 1 and recon:
                found.append("%s: VD %d of %d spans is reconstructed" % (where, ld["targetId"], len(refs)))
            for added in recon.get("drives", []) if recon.get("op") == 1 else []:
                if owner.get(added) != refs[0]:
                    found.append("%s: drive %d the reconstruction of VD %d adds is not in its array" % (
                        where, added, ld["targetId"]))
        levels, extents, data = {}, {}, {}
        for ld in c.get("logicalDrives", []):
            level = ld["raid"]["primary"]
            for span in ld["spans"]:
                ref = span["array"]
                levels.setdefault(ref, []).append(level)
                extents.setdefault(ref, []).append((span["startBlock"], span["blocks"], ld["targetId"]))
                rows = len(arrays[ref]["drives"]) if ref in arrays else 0
                data[ref] = data.get(ref, 0) + span["blocks"] * data_drives(level, rows)
        for ref, kinds in levels.items():
            if len(set(kinds)) > 1:
                found.append("%s: array %d carries VDs of levels %s" % (where, ref, sorted(set(kinds))))
            # What the array holds at the level of its first VD.
            rows = len(arrays[ref]["drives"]) if ref in arrays else 0
            holds = arrays[ref]["sizeBlocks"] * data_drives(kinds[0], rows) if ref in arrays else 0
            if data[ref] > holds:
                found.append("%s: VDs of %d blocks on array %d holding %d" % (where, data[ref], ref, holds))
        for ref, spans in extents.items():
            size = arrays[ref]["sizeBlocks"] if ref in arrays else 0
            spans.sort()
            for start, blocks, target in spans:
                if start + blocks > size:
                    found.append("%s: VD %d ends at block %d of array %d, of %d" % (where, target, start + blocks,
                                                                                   ref, size))
            for (start, blocks, a), (after, _, b) in zip(spans, spans[1:]):
                if start + blocks > after:
                    found.append("%s: VDs %d and %d overlap on array %d" % (where, a, b, ref))
    return found
