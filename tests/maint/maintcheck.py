"""Checks the maintenance end-to-end tests share: collected failures, the answer's parts, and the
rule that a run exits 0 exactly when its Command Status says Success."""
import sys

failures = []


def expect(name, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, got, want))


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def outcome(r):
    """(Status, Description, exit code); a disagreement of status and exit code is a failure."""
    s = status(r)
    if (s["Status"] == "Success") != (r.code == 0):
        failures.append("exit %d disagrees with %s: %s" % (r.code, s["Status"], r.stdout[:400]))
    return s["Status"], s["Description"], r.code


def data(r):
    return r.json()["Controllers"][0].get("Response Data", {})


def detail(r):
    return status(r).get("Detailed Status", [])


def finish():
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok")
