"""What the snapdump, DPM and NVMe end-to-end scripts share: named expectations on the running case
and runs on one controller."""
import simhost as sh
from e2ecase import expect  # noqa: F401


def run(words, c, faults=()):
    return sh.run(words.split(), state=sh.host(c, faults=list(faults)))


def answer(r):
    """The first controller's (Command Status, Response Data)."""
    a = r.json()["Controllers"][0]
    return a["Command Status"], a.get("Response Data", {})
