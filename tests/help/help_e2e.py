#!/usr/bin/env python3
"""End-to-end help tests: the real ravcli and valtcli binaries, text compared with the
expected rows of help_rows.txt and with the texts given in full."""
import os
import subprocess
import sys
import tempfile
import unittest

import e2ecase
import simhost
from classic_hosts import classic_env

# No case here reads a trace: the runs write none.
simhost.TRACED = False

BIN = os.path.abspath(os.environ.get("RAV_BIN", "build/bin"))
SOURCE = os.path.abspath(os.environ.get("RAV_SOURCE", "."))

SHORT, DETAILED, ASTERIX = 754, 753, 558


def load_rows():
    """The rows in table order; "row" is a row's id."""
    rows = []
    with open(os.path.join(SOURCE, "tests/help/help_rows.txt")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            num, ids, cp, oem, same, first = line.rstrip("\n").split(" | ", 5)
            rows.append({"row": int(num), "ids": [int(i) for i in ids.split()], "cp": int(cp),
                         "oem": int(oem), "first": first.replace("\\t", "\t")})
    return rows


ROWS = load_rows()
ROW = {r["row"]: r for r in ROWS}

GENERAL = """help - lists all the commands with their usage. E.g. %s help
<command> help - gives details about a particular command. E.g. %s add help

List of commands:

Commands   Description
-------------------------------------------------------------------
add        Adds/creates a new element to controller like VD,Spare..etc
delete     Deletes an element like VD,Spare
show       Displays information about an element
set        Set a particular value to a property 
get        Get a particular value to a property 
compare    Compares particular value to a property
start      Start background operation
stop       Stop background operation
pause      Pause background operation
resume     Resume background operation
download   Downloads file to given device
expand     expands size of given drive
insert     inserts new drive for missing
transform  downgrades the controller
reset      resets the controller phy
split      splits the logical drive mirror
/cx        Controller specific commands
/ex        Enclosure specific commands
/sx        Slot/PD specific commands
/vx        Virtual drive specific commands
/dx        Disk group specific commands
/fall      Foreign configuration specific commands
/px        Phy specific commands
/lnx       Lane specific commands
/[bbu|ov]  Battery Backup Unit, Ostrel commands
Other aliases : tiervane, freespace, sysinfo

Use a combination of commands to filter the output of help further.
E.g. '%s cx show help' displays all the show operations on cx.
Use verbose for detailed description E.g. '%s add  verbose help'
Use 'page[=x]' as the last option in all the commands to set the page break.
X=lines per page. E.g. '%s help page=10'
Use J as the last option to print the command output in JSON format
Command options must be entered in the same order as displayed in the help of 
the respective commands.
Use 'nolog' option to disable debug logging. E.g. '%s show nolog'
"""

NOTE = ("\n\nNote:\n     1. Use 'page[=x]'as the last option in all the commands to set the page break.\n"
        "        X=lines per page. E.g. '%s help page=10'\n"
        "     2. Use 'nolog' option to disable debug logging. E.g. '%s show nolog'\n\n")

SHOW_TERMLOG = (
    "NAME: Show termlog \n\nSYNTAX: %s /cx show termlog [type=config|contents] [logfile[=filename]] \n\n"
    "DESCRIPTION: This command displays the firmware logs \nOPTIONS: \n"
    "    type=config - the term log configuration (settings)\n"
    "    type=contents - the contents option displays the term log.\n"
    "    logfile - if file name is not specified it logs to ravsas.log else to user given file\n"
    "CONVENTION: \n/cx - specifies the controller where X is the controller index \n")

SET_ONLINE = (
    "NAME: Set Drive Online\n\nSYNTAX: %s /cx[/ex]/sx set online \n\n"
    "DESCRIPTION: This command changes the drive state to online.\nCONVENTION:\n"
    "/cx - specifies a controller where X is the controller index.\n"
    "/ex - specifies an enclosure where X is the enclosure device ID.\n"
    "/sx - specifies a physical drive where X is the slot number.\n")

SET_RDCACHE = (
    "NAME: Change Read cache setting\n\nSYNTAX: %s /cx/vx set rdcache=RA|NoRA\n\n"
    "DESCRIPTION: This command sets the read cache policy of the virtual drive.\nOPTIONS:\n"
    "    RA - read ahead.\n    NoRA - no read ahead.\nCONVENTION:\n"
    "/cx - specifies a controller where X is the controller index.\n"
    "/vx - specifies the virtual drive where X is the vd ID.\n")

NOT_FOUND = "\nCould not find help for the given combination of commands\n\n"

# Processor ids that no processor of the program ever serves: their rows never show.
UNSERVED = {22, 55, 57, 59, 60, 62, 63, 64, 65, 66, 67, 69, 71, 72, 80, 83, 84, 88, 89, 96, 97, 98, 100, 101,
            102, 106, 107, 109, 113}


class Edition:
    def __init__(self, binary, name, capitalised, oem_filters):
        self.binary, self.name, self.capitalised = binary, name, capitalised
        self.oem_filters = oem_filters  # filters whose rows this edition may show

    def fill(self, text):
        return text.replace("%s", self.name)


RAVCLI = Edition("ravcli", "ravcli", "RavCli", {0, 255})
# valtcli accepts controllers of OEM id 2 only.
VALTCLI = Edition("valtcli", "valtcli", "ValtCli", {0, 2})


class HelpRun(e2ecase.Case):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def run_cli(self, edition, *words, stdin=""):
        env = dict(os.environ)
        env.update(classic_env(self.tmp.name))
        p = simhost.finished_process(subprocess.run([os.path.join(BIN, edition.binary), *words], input=stdin.encode(),
                                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.tmp.name, env=env,
                                                    timeout=60))
        out = p.stdout.decode("latin-1")
        # The command loop ends every command with a line feed of its own.
        self.assertTrue(out.endswith("\n"), out[-200:])
        return p.returncode, out[:-1]

    def banner_end(self, edition, out):
        """Checks the banner and returns the output after it."""
        self.assertTrue(out.startswith("\n      " + edition.capitalised + " "), out[:200])
        head = out.split("\n")
        self.assertIn(" Ver 007.1705.0000.0000 Mar 31, 2021", head[1])
        self.assertEqual(head[2], "")
        self.assertTrue(head[3].startswith("    ") and "2021" in head[3], head[3])
        self.assertEqual(head[4:6], ["", ""])
        return "\n".join(head[6:])

    def check_listing(self, edition, words, body, ends_with_note):
        """The usage lines printed are those of visible matching rows, in table order;
        every row that needs no processor or a served one is among them."""
        section = [r for r in ROWS if all(w == ASTERIX or w in r["ids"] for w in words)]
        possible = [r for r in section if r["oem"] in edition.oem_filters or r["cp"] == 0]
        printed = [l for l in body.split("\n") if l.startswith(edition.name + " ")]
        # Usage lines after the first in a row's text also open with the program name.
        extra = {edition.fill("%s [verbose] -h| -help| ? "), edition.fill("%s /cx set ds=ON type=1|2 [properties]"),
                 edition.fill("%s /cx set ds=ON type=3|4 DefaultLdType=<val> [properties]"),
                 edition.fill("%s /cx set ds [properties] ")}
        at = 0
        for r in possible:
            first = edition.fill(r["first"])
            while at < len(printed) and printed[at] in extra and printed[at] != first:
                at += 1
            if at < len(printed) and printed[at] == first:
                at += 1
            elif r["cp"] not in UNSERVED and r["row"] != 887:
                # Rows without a processor, and rows whose processor is served, always show.
                self.fail("row %d missing or out of order: %r" % (r["row"], first))
        rest = [l for l in printed[at:] if l not in extra]
        self.assertEqual(rest, [], "lines of no visible matching row")
        self.assertEqual(body.endswith(edition.fill(NOTE)), ends_with_note)


class RavcliHelp(HelpRun):
    ed = RAVCLI

    def test_general_help_for_an_empty_line_and_global_options_only(self):
        for words in ([], ["J"], ["nolog"]):
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 255, words)
            self.assertEqual(self.banner_end(self.ed, out), self.ed.fill(GENERAL), words)

    def test_a_line_that_fails_to_parse_prints_the_general_help(self):
        # "detailed" and "verbose" stand before the help marker or after the words that follow it.
        for words in (["show", "help", "verbose"], ["help", "version"], ["/c0", "show", "help", "detailed"],
                      ["/c0/v0", "set", "help", "verbose"]):
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 255, words)
            banner = out.index("\n      " + self.ed.capitalised + " ")
            self.assertEqual(self.banner_end(self.ed, out[banner:]), self.ed.fill(GENERAL), words)

    def test_version_prints_the_banner_alone(self):
        for words in (["version"], ["-v"]):
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 0)
            self.assertEqual(self.banner_end(self.ed, out), "", words)

    def test_help_lists_the_short_rows_and_the_note(self):
        for words in (["help"], ["?"], ["-h"]):
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 0, words)
            body = self.banner_end(self.ed, out)
            self.assertTrue(body.startswith(self.ed.fill("%s -v \n%s [verbose] -h| -help| ? \n%s show \n")))
            self.check_listing(self.ed, [SHORT], body, True)
            self.assertNotIn("%", body)

    def test_help_with_json_option_prints_text(self):
        _, plain = self.run_cli(self.ed, "help")
        code, out = self.run_cli(self.ed, "help", "J")
        self.assertEqual(code, 0)
        self.assertEqual(out, plain)

    def test_verbose_help_lists_detailed_rows_each_with_two_line_feeds(self):
        code, out = self.run_cli(self.ed, "verbose", "help")
        self.assertEqual(code, 0)
        body = self.banner_end(self.ed, out)
        self.assertTrue(body.startswith(self.ed.fill("NAME: Show maintenance\n\nSYNTAX: %s /cx show maintenance\n\n")))
        self.assertIn(self.ed.fill("\n\n\nNAME: Set maintenance on controller\n\nSYNTAX: %s /cx set maintenance "), body)
        self.assertIn("\n\n\n" + self.ed.fill(SHOW_TERMLOG) + "\n\n", body)
        self.assertTrue(body.endswith(self.ed.fill(NOTE) + "\n\n"))

    def test_object_and_verb_words_narrow_the_listing(self):
        cases = [
            (["/c0", "show", "help"], [790, 758, SHORT]),
            (["/c0", "set", "help"], [790, 759, SHORT]),
            (["/c0/v0", "show", "help"], [793, 758, SHORT]),
            (["/c0/e8/s1", "start", "help"], [792, 762, SHORT]),
            (["/c0/e8", "show", "help"], [791, 758, SHORT]),
            (["it", "help"], [751, SHORT]),
            (["help", "show"], [758, SHORT]),
        ]
        for words, ids in cases:
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 0, words)
            body = self.banner_end(self.ed, out)
            self.check_listing(self.ed, ids, body, False)
            self.assertNotIn("NAME", body, words)

    def test_a_single_match_prints_its_detailed_row(self):
        cases = [
            (["/c0", "show", "termlog", "help"], SHOW_TERMLOG),
            (["/c0/e8/s1", "set", "online", "help"], SET_ONLINE),
            (["help", "/cx/sx", "set", "online"], SET_ONLINE),
            (["/c0/v0", "set", "rdcache", "help"], SET_RDCACHE),
        ]
        for words, text in cases:
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 0, words)
            self.assertEqual(self.banner_end(self.ed, out), self.ed.fill(text) + "\n\n", words)

    def test_detailed_requests_print_the_manual_pages_of_their_rows(self):
        cases = [
            (["/c0", "show", "verbose", "help"], [790, 758, DETAILED], r"/cx\S* show"),
            (["help", "/cx/vx", "set", "detailed"], [793, 759, DETAILED], r"/cx/vx set"),
            (["/c0", "show", "all", "verbose", "help"], [790, 758, 299, DETAILED], r"/cx show all"),
        ]
        for words, ids, syntax in cases:
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 0, words)
            body = self.banner_end(self.ed, out)
            # Every page is followed by two line feeds; a page holds no run of three.
            self.assertTrue(body.endswith("\n\n\n"), words)
            pages = [p + "\n" for p in body[:-3].split("\n\n\n")]
            possible = [r for r in ROWS if all(w in r["ids"] for w in ids)
                        and (r["oem"] in self.ed.oem_filters or r["cp"] == 0)]
            at = 0
            for r in possible:
                if at < len(pages) and pages[at].split("\n")[0] == r["first"]:
                    at += 1
                else:
                    self.assertIn(r["cp"], UNSERVED, (words, r["row"]))
            self.assertEqual(at, len(pages), (words, pages[at:at + 1]))
            self.assertGreater(len(pages), 0, words)
            for page in pages:
                lines = page.split("\n")
                self.assertEqual(lines[1], "", page)
                self.assertRegex(lines[2], "^SYNTAX: " + self.ed.name + " " + syntax + " ")
                self.assertIn("\n\nDESCRIPTION: This command ", page)
                # Row 475's given text writes its convention line a little differently.
                self.assertRegex(page, "\nCONVENTION: ?\n/cx - specifies (a|the) controller where X is the controller index")
                self.assertNotIn("%", page)

    def test_no_matching_row_prints_the_general_help(self):
        # Row 13's list carries no id that a help word produces for "tiervane".
        code, out = self.run_cli(self.ed, "/c0", "add", "vd", "tiervane", "help")
        self.assertEqual(code, 255)
        self.assertEqual(self.banner_end(self.ed, out), NOT_FOUND + self.ed.fill(GENERAL))

    def test_rows_of_unregistered_processors_never_show(self):
        elsewhere = {r["first"] for r in ROWS if r["cp"] not in UNSERVED}
        hidden = [r for r in ROWS if r["cp"] in UNSERVED and r["first"] not in elsewhere]
        self.assertGreater(len(hidden), 40)
        for words in (["help"], ["verbose", "help"]):
            _, out = self.run_cli(self.ed, *words)
            lines = set(out.split("\n"))
            for r in hidden:
                self.assertNotIn(self.ed.fill(r["first"]), lines, (words, r["row"]))
        # The only row these words match is hidden, so nothing is found and nothing promoted.
        for words in (["/c0", "set", "sasaddress", "help"], ["/c0", "show", "suboemid", "help"],
                      ["/c0", "set", "pcilinkspeed", "verbose", "help"]):
            code, out = self.run_cli(self.ed, *words)
            self.assertEqual(code, 255, words)
            self.assertEqual(self.banner_end(self.ed, out), NOT_FOUND + self.ed.fill(GENERAL), words)

    def test_own_edition_hides_rows_of_the_oem_editions(self):
        _, out = self.run_cli(self.ed, "help")
        for row in (8, 107, 322, 345, 428, 429):
            self.assertNotIn("\n" + self.ed.fill(ROW[row]["first"]) + "\n", out, row)

    def test_page_option_pages_the_listing(self):
        _, plain = self.run_cli(self.ed, "help")
        code, out = self.run_cli(self.ed, "help", "page=10", stdin="\n" * 200)
        self.assertEqual(code, 0)
        lines = out.split("\n")
        prompts = [i for i, l in enumerate(lines) if "continue" in l.lower()]
        self.assertGreater(len(prompts), 10)
        self.assertEqual("\n".join(l for l in lines if "continue" not in l.lower()), plain)


class ValtcliHelp(HelpRun):
    ed = VALTCLI

    def test_program_name_of_the_edition(self):
        code, out = self.run_cli(self.ed, "help")
        self.assertEqual(code, 0)
        body = self.banner_end(self.ed, out)
        self.assertNotIn("ravcli", body)
        self.assertTrue(body.startswith("valtcli -v \nvaltcli [verbose] -h| -help| ? \nvaltcli show \n"))
        self.check_listing(self.ed, [SHORT], body, True)

    def test_general_help_names_the_edition(self):
        code, out = self.run_cli(self.ed)
        self.assertEqual(code, 255)
        self.assertEqual(self.banner_end(self.ed, out), self.ed.fill(GENERAL))

    def test_rows_of_other_editions_are_hidden(self):
        _, out = self.run_cli(self.ed, "help")
        for row in (7, 28, 29, 106, 271, 344):
            self.assertNotIn("\n" + self.ed.fill(ROW[row]["first"]) + "\n", out, row)


if __name__ == "__main__":
    e2ecase.main()
