#!/usr/bin/env python3
"""Help over many words: the same rows as for one word, in CPU time linear in the words."""
import os
import resource
import subprocess
import tempfile

import e2ecase
import simhost

from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))


def help_run(words):
    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, ASAN_OPTIONS=simhost.asan_options("detect_leaks=0"), **classic_env(cwd))
        before = cpu_seconds()
        done = simhost.finished_process(subprocess.run([os.path.join(BIN, "ravcli"), "help"] + words + ["nolog"], cwd=cwd, env=env,
                                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=200))
        return done.returncode, done.stdout, cpu_seconds() - before


def cpu_seconds():
    """The CPU seconds of this process's finished children: unlike the wall clock, they do not grow
    with the machine's load."""
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


class HelpWords(e2ecase.Case):
    def test_repeated_words_select_the_rows_of_one_word(self):
        for word in ("show", "cx"):
            code, one, _ = help_run([word])
            self.assertEqual(code, 0)
            code, many, _ = help_run([word] * 5000)
            self.assertEqual(code, 0, word)
            self.assertEqual(many, one, word)

    def test_time_grows_linearly_with_the_words(self):
        # Four times the words: about four times the CPU time when linear, sixteen when quadratic.
        _, _, small = help_run(["show"] * 8000)
        _, _, large = help_run(["show"] * 32000)
        self.assertLess(large, 7 * small + 1.0, "8000 words %.2f s, 32000 words %.2f s" % (small, large))


if __name__ == "__main__":
    e2ecase.main()
