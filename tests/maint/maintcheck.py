"""Checks the maintenance end-to-end tests share: named expectations on the running case, the
answer's parts, and the rule of every run's exit code (e2ecase.exit_rule)."""
import e2ecase
from e2ecase import expect  # noqa: F401


def status(r):
    return r.json()["Controllers"][0]["Command Status"]


def outcome(r):
    """(Status, Description, exit code); an exit code against the rule is a failure (e2ecase.outcome)."""
    return e2ecase.outcome(r)


def data(r):
    return r.json()["Controllers"][0].get("Response Data", {})


def detail(r):
    return status(r).get("Detailed Status", [])
