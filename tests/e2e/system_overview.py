"""The system reports (`show`, `show all`) of a host where one controller's identity read failed (a
RAID controller's OEM information, an adapter's discovery read): every controller keeps its row at
its number. The controllers before the failed one answer as without the failure, the failed one
is marked failed, and those after it show what their detection read, nothing more; the status is
the read's, its description names the controller, the read and the status, and the numbers it
leaves uncertain."""

from e2ecase import expect, check

# The columns a detection gives a row of each table: a RAID controller's model and ports, an
# adapter's identity.
DETECTED = {
    "System Overview": ("Ctl", "Model", "Ports"),
    "IT System Overview": ("Ctl", "Model", "AdapterType", "VendId", "DevId", "SubVendId", "SubDevId", "PCI Address"),
}


def marked_failed(table, row):
    """The row of the controller whose identity read failed: a RAID controller with what its
    detection read and its health failed, an adapter, whose detection read nothing, by its model."""
    if table == "System Overview":
        return dict({k: row[k] for k in DETECTED[table]}, Hlth="Fld")
    return {"Ctl": row["Ctl"], "Model": "Failed"}


def description(read, failed, status, last):
    """The status's description: the failed read and, when controllers follow, their numbers."""
    text = "the %s of controller %d failed with status %s" % (read, failed, status)
    return text if failed == last else text + "; the numbers of controllers %d and after are uncertain" % (failed + 1)


def check_overview(line, r, plain, failed, read, status, status_text):
    """`r`, the J answer of `line` with the failure, against `plain`, the same without it."""
    answer = r.json()["Controllers"][0]
    data, before = answer["Response Data"], plain.json()["Controllers"][0]["Response Data"]
    last = before["Number of Controllers"] - 1
    expect(line + ": count", data["Number of Controllers"], last + 1)
    for table, columns in DETECTED.items():
        want = []
        for row in before.get(table, []):
            if row["Ctl"] < failed:
                want.append(row)
            elif row["Ctl"] == failed:
                want.append(marked_failed(table, row))
            else:
                want.append({k: row[k] for k in columns})
        expect(line + ": " + table, data.get(table, []), want)
    expect(line + ": status", (answer["Command Status"]["Status"], answer["Command Status"]["Status Code"],
                               answer["Command Status"]["Description"]),
           ("Failure", status, description(read, failed, status_text, last)))
    expect(line + ": exit, the status's low byte", r.code, status & 0xFF)
    check(line + ": no drive of a controller from the failed one on needs attention",
          all(int(name.split()[1]) < failed for name in data.get("Need Attention", {})), str(data.get("Need Attention")))
