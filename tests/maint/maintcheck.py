"""Checks the maintenance end-to-end tests share: named expectations on the running case, the
answer's parts, and the rule that a run exits 0 exactly when its Command Status says Success."""
import e2ecase
from e2ecase import expect  # noqa: F401


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def outcome(r):
    """(Status, Description, exit code); a disagreement of status and exit code is a failure."""
    s = status(r)
    if (s["Status"] == "Success") != (r.code == 0):
        e2ecase.fail("exit %d disagrees with %s: %s" % (r.code, s["Status"], r.stdout[:400]))
    return s["Status"], s["Description"], r.code


def data(r):
    return r.json()["Controllers"][0].get("Response Data", {})


def detail(r):
    return status(r).get("Detailed Status", [])
