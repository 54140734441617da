"""bench/call_show.py measures hosts a controller could hold: each VD fills its drive group and no more,
so a saved configuration, cleared, restores as it was."""

import os
import sys

import e2ecase
import simhost as sh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import call_show  # noqa: E402


class Hosts(e2ecase.Case):
    def test_a_saved_configuration_restores_as_it_was(self):
        folder = sh.scratch_dir("ravcli-bench-host-")
        state = os.path.join(folder, "state.json")
        saved = os.path.join(folder, "c0.cfg")
        sh.write_state(state, call_show.build_host(1, 60))
        before = sh.run(["/c0/vall", "show", "J"], state_path=state)
        self.assertEqual(0, before.code, before.stdout)
        for words in (["/c0", "get", "config", "file=" + saved], ["/c0", "delete", "config", "force"],
                      ["/c0", "set", "config", "file=" + saved]):
            run = sh.run(words + ["J"], state_path=state)
            self.assertEqual((0, ["Success"]), (run.code, e2ecase.json_statuses(run.stdout)), run.stdout)
        after = sh.run(["/c0/vall", "show", "J"], state_path=state)
        self.assertEqual(before.json()["Controllers"][0]["Response Data"],
                         after.json()["Controllers"][0]["Response Data"])


if __name__ == "__main__":
    e2ecase.main()
