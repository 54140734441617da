#!/usr/bin/env python3
"""Control characters in the firmware's texts of the event listings, the terminal log and the
support log: shown as \\xNN on the console, the answers' own line breaks and layout kept; raw in the
JSON "Text" lines (the JSON writer escapes them) and in an event file. Real binary, fixture host,
JSON parsed with Python's json module."""
import os

import e2ecase
from e2ecase import expect, check
import simhost as sh

# No case here reads a trace: the runs write none.
sh.TRACED = False

UTC = {"TZ": "UTC"}

# A bad-media summary (argument type 51) whose drive texts and description carry control bytes,
# and a string event (argument type 18) with a vertical tab.
BAD_MEDIA = bytearray(96)
BAD_MEDIA[0:4] = bytes([6, 0, 252, 6])
BAD_MEDIA[4:8] = b"S\x01M\x1b"
BAD_MEDIA[8:24] = b"MOD\nEL".ljust(16, b"\0")
BAD_MEDIA[24:34] = b"SER\x7f".ljust(10, b"\0")
DESCRIPTION = "Bad media\x1b[31m summary\x07\nCode: 0x00000000"
EVENTS = [sh.event(code=0x21F, cls=1, locale=2, arg_type=51, data=bytes(BAD_MEDIA), description=DESCRIPTION),
          sh.event(code=1, locale=2, arg_type=18, data=b"str\x0bing", description="plain")]
TERM_LOG = "boot ok\n\x1b[2Jcleared\tx\r\nend\n"

SHOWN_DESCRIPTION = "Bad media\\x1B[31m summary\\x07\\x0ACode: 0x00000000"
SHOWN_DRIVE = ["Vendor: S\\x01M\\x1B", "Model: MOD\\x0AEL", "Serial No: SER\\x7F"]
SHOWN_LOG = ["boot ok", "\\x1B[2Jcleared\\x09x\\x0D", "end"]


def host():
    return sh.host(sh.controller(0, **sh.events(*EVENTS), **sh.tty_log(TERM_LOG)))


def run(words, state=None):
    return sh.run(words.split(), state=state or host(), env=UTC)


def raw_controls(text):
    """The control characters of a text other than line feeds."""
    return sorted({c for c in text if (c < " " or c == "\x7f") and c != "\n"})


# (command, lines its text answer shows, lines its JSON "Text" holds)
ANSWERS = [
    ("/c0 show events",
     ["Event Description: " + SHOWN_DESCRIPTION] + SHOWN_DRIVE + ["String: str\\x0Bing", "Event Data:", "==========="],
     ["Event Description: Bad media\x1b[31m summary\x07", "Code: 0x00000000", "Vendor: S\x01M\x1b", "Model: MOD", "EL",
      "Serial No: SER\x7f", "String: str\x0bing"]),
    ("/c0 show pdfailevents",
     ["Event Description: " + SHOWN_DESCRIPTION] + SHOWN_DRIVE + ["     Region 0 (0.00 GB to 0.00 GB) is errors 0"],
     ["Vendor: S\x01M\x1b", "Serial No: SER\x7f"]),
    ("/c0 show termlog", ["Firmware Term Log Information on controller 0:"] + SHOWN_LOG,
     ["boot ok", "\x1b[2Jcleared\tx\r", "end"]),
    ("/c0 show aliLog", ["1: 00-01-01,00:00:00 WARNING:" + SHOWN_DESCRIPTION] + SHOWN_LOG,
     ["1: 00-01-01,00:00:00 WARNING:Bad media\x1b[31m summary\x07", "\x1b[2Jcleared\tx\r"]),
]


class ConsoleText(e2ecase.Case):
    @e2ecase.cases(ANSWERS)
    def test_firmware_texts_on_the_console_and_in_json(self, words, shown, kept):
        r = run(words)
        lines = r.stdout.split("\n")
        expect("exit", r.code, 0)
        expect("no raw control character", raw_controls(r.stdout), [])
        for line in shown:
            check("shown: " + line, line in lines, r.stdout[:3000])

        r = run(words + " J")
        r.line_ends_expected = True  # the firmware's texts, carriage returns and all, as they come
        text = self.answer(r).get("Response Data", {}).get("Text", [])
        expect("J exit", r.code, 0)
        for line in kept:
            check("kept: " + repr(line), line in text, repr(text[:40]))
        check("J: no escaped form", not any("\\x1B" in t for t in text), repr(text[:40]))

    def test_an_event_file_keeps_the_texts_as_they_come(self):
        folder = self.scratch()
        path = os.path.join(folder, "events.txt")
        r = run("/c0 show events file=%s" % path)
        expect("exit", r.code, 0)
        with open(path, newline="") as f:
            written = f.read()
        check("description as it came", "Event Description: Bad media\x1b[31m summary\x07\nCode:" in written, written[:600])
        check("argument text as it came", "String: str\x0bing\n" in written, written[:600])


if __name__ == "__main__":
    e2ecase.main()
