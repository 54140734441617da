"""What no fault makes right in an answer: the rules every answer of the sweeps is held to, whatever
fault rule the run met.

Per controller entry of a J answer:
- no two drives of one drive list (the rows of a table with an "EID:Slt" column) at one address,
  and no member named twice in one object (a drive's section, "Drive /c2/e0/s0", is one member);
- the answer's own drive count ("Physical Drives") equal to the rows of its "PD LIST";
- no enclosure device in a drive list: a row at slot 255 (the enclosure's own device), or whose
  model is that of an enclosure or enclosure processor of the hosts the run met.
And under J the run printed one valid JSON document.

`faults(run)` gives what breaks them ([] when nothing); e2ecase holds every run of a case whose
class sets `answers_held = True` (the sweeps) to them.
"""

import json

ADDRESS = "EID:Slt"


class _Pairs(list):
    """An object's members as they stand, duplicates kept."""


def _pairs(items):
    return _Pairs(items)


def _walk(value, path, visit):
    if isinstance(value, _Pairs):
        visit(path, value)
        for name, member in value:
            _walk(member, "%s / %s" % (path, name) if path else name, visit)
    elif isinstance(value, list):
        visit(path, value)
        for i, item in enumerate(value):
            _walk(item, "%s / %d" % (path, i) if path else str(i), visit)


def _row(item):
    return dict(item) if isinstance(item, _Pairs) else None


def enclosure_models(run):
    """The models of the enclosures and enclosure processors of the hosts the run met."""
    models = set()
    state = getattr(run, "state", None)
    for c in (state or {}).get("controllers", []) if isinstance(state, dict) else []:
        for e in c.get("enclosures", []) if isinstance(c, dict) else []:
            if isinstance(e, dict) and e.get("product"):
                models.add(str(e["product"]).strip())
    driver = getattr(run, "driver_state", None)
    for a in (driver or {}).get("adapters", []) if isinstance(driver, dict) else []:
        topology = a.get("topology", {}) if isinstance(a, dict) else {}
        for d in topology.get("devices", []) if isinstance(topology, dict) else []:
            if isinstance(d, dict) and d.get("kind") == "sep" and d.get("product"):
                models.add(str(d["product"]).strip())
    return models


def controller_faults(entry, where, models=frozenset()):
    """What breaks the rules in one controller entry (its pairs as `_pairs` reads them)."""
    found = []

    def visit(path, value):
        at = "%s / %s" % (where, path) if path else where
        if isinstance(value, _Pairs):
            names = [name for name, _ in value]
            twice = sorted({n for n in names if names.count(n) > 1})
            if twice:
                found.append("%s: member named twice: %s" % (at, ", ".join(twice)))
            members = dict(value)
            count, rows = members.get("Physical Drives"), members.get("PD LIST")
            if isinstance(count, int) and isinstance(rows, list) and count != len(rows):
                found.append("%s: \"Physical Drives\" %d, PD LIST of %d rows" % (at, count, len(rows)))
            return
        rows = [_row(item) for item in value]
        if not rows or any(r is None or ADDRESS not in r for r in rows):
            return
        addresses = [str(r[ADDRESS]) for r in rows]
        twice = sorted({a for a in addresses if addresses.count(a) > 1})
        if twice:
            found.append("%s: two drives at %s" % (at, ", ".join(repr(a) for a in twice)))
        for r in rows:
            model = str(r.get("Model", "")).strip()
            if str(r[ADDRESS]).split(":")[-1].strip() == "255" or (model and model in models):
                found.append("%s: an enclosure device listed as a drive: %s" % (at, json.dumps(r)))

    _walk(entry, "", visit)
    return found


def answer_faults(stdout, models=frozenset()):
    """What breaks the rules in a J answer's text: not one JSON document, or a controller entry's."""
    try:
        doc = json.loads(stdout, object_pairs_hook=_pairs)
    except (ValueError, RecursionError) as e:
        return ["not one JSON document (%s): %r" % (e, (stdout or "")[:200])]
    controllers = dict(doc).get("Controllers") if isinstance(doc, _Pairs) else None
    if not isinstance(controllers, list):
        return ["no \"Controllers\" list in the answer: %r" % (stdout or "")[:200]]
    found = []
    for i, entry in enumerate(controllers):
        found += controller_faults(entry, "Controllers / %d" % i, models)
    return found


def wants_json(args):
    return any(str(word).upper() == "J" for word in args)


def faults(run):
    """What breaks the rules in a finished run (a J run's answer; a text run is held to none)."""
    if not wants_json(getattr(run, "args", ())):
        return []
    return answer_faults(run.stdout, enclosure_models(run))
