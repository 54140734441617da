"""Lists the CTest entries of end-to-end scripts, at configure time.

    discover.py OUT NAME=SCRIPT...

writes one line per entry to OUT: NAME, the script, the class (empty: the whole script), the
shard ("I/N", empty when the class is not split), the number of test methods it runs and the
CTest fixtures of the class (`fixture_setup`: "setup=NAME", the entry that writes fixture NAME
for the others; `fixtures_required`: "required=NAME,..."; empty: none). Each
script is imported in a process of its own (its main block does not run); a script whose main block
does not start a unittest runner, one that does not import, or one without test classes is one
entry run as a whole.
"""

import ast
import atexit
import importlib.util
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def classes_of(script):
    """[(class name, shards, test methods, fixtures)] of a script, or None when it does not import."""
    sys.path[:0] = [os.path.dirname(os.path.abspath(script)), HERE]
    name = os.path.splitext(os.path.basename(script))[0]
    spec = importlib.util.spec_from_file_location(name, script)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    try:
        spec.loader.exec_module(module)
    except BaseException:  # noqa: B902 - a legacy script may run or exit at import
        return None
    import e2ecase
    out = []
    for cls in e2ecase.test_classes(module):
        methods = len(unittest.TestLoader().getTestCaseNames(cls))
        shards = max(1, min(int(getattr(cls, "shards", 1) or 1), methods))
        out.append((cls.__name__, shards, methods, fixtures_of(cls)))
    return sorted(out)


def fixtures_of(cls):
    """The CTest fixture column of a class: the fixture it sets up, or those it requires."""
    setup, required = getattr(cls, "fixture_setup", None), tuple(getattr(cls, "fixtures_required", ()) or ())
    if setup:
        return "setup=" + setup
    return "required=" + ",".join(required) if required else ""


def runs_as_unittest(script):
    """True when the script's checks run from `if __name__ == "__main__": ....main()`, i.e. a
    unittest runner that takes the classes named on its command line, and not at import."""
    with open(script) as f:
        tree = ast.parse(f.read(), script)
    for node in tree.body:
        if isinstance(node, ast.If) and "__main__" in ast.unparse(node.test):
            for statement in node.body:
                call = getattr(statement, "value", None)
                if isinstance(call, ast.Call) and ast.unparse(call.func).split(".")[-1] == "main":
                    # A runner given its own argv ignores the class named on the command line.
                    return not any(k.arg == "argv" for k in call.keywords)
    return False


def discover(script):
    """classes_of in a child process, so scripts never see each other's modules. A script without
    a main block runs its checks at import and is not imported."""
    if not runs_as_unittest(script):
        return None
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 0)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        try:
            found = classes_of(script)
        except BaseException:  # noqa: B902
            found = None
        os.write(write, json.dumps(found).encode())
        atexit._run_exitfuncs()  # scratch folders made at import
        os._exit(0)
    os.close(write)
    chunks = []
    while True:
        chunk = os.read(read, 65536)
        if not chunk:
            break
        chunks.append(chunk)
    os.close(read)
    os.waitpid(pid, 0)
    try:
        return json.loads(b"".join(chunks) or b"null")
    except ValueError:
        return None


def main():
    out, pairs = sys.argv[1], sys.argv[2:]
    lines = []
    for pair in pairs:
        name, script = pair.split("=", 1)
        found = discover(script)
        if not found:
            lines.append((name, script, "", "", 1, ""))
            continue
        for cls, shards, methods, fixtures in found:
            if shards == 1:
                lines.append((name, script, cls, "", methods, fixtures))
            else:
                for i in range(1, shards + 1):
                    lines.append((name, script, cls, "%d/%d" % (i, shards), len(range(i - 1, methods, shards)),
                                  fixtures))
    text = "".join("%s\t%s\t%s\t%s\t%d\t%s\n" % line for line in lines)
    old = None
    if os.path.exists(out):
        with open(out) as f:
            old = f.read()
    if old != text:
        with open(out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
