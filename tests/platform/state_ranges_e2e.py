"""A number beyond what its member can hold refuses the RAID host's file with one line naming the
member's path and what it may hold, and the file is never written over: each member's own range
(RAID levels, fields' widths, a fault rule's counts). The cases load the built-in host with one value put in
its place through the host's own loader (state_probe); a few go through the program itself."""

import json
import os
import shutil
import subprocess

import e2ecase
import simhost as sh
import state_types_e2e as types

# No case here reads a trace: the runs write none.
sh.TRACED = False

class Beside:
    """The object at the pointer with one member more: a member the built-in host does not hold."""

    def __init__(self, member, value):
        self.member, self.value = member, value

    def at(self, doc, pointer):
        place = doc
        for step in pointer.split("/")[1:]:
            place = place[int(step) if isinstance(place, list) else step]
        return dict(place, **{self.member: self.value})


def value_at(doc, pointer, value):
    return value.at(doc, pointer) if isinstance(value, Beside) else value


C0 = "/controllers/0"
LD0 = C0 + "/logicalDrives/0"
# The built-in /c0: array 0 a RAID 5 of drives 0-2 (3907050336 blocks each) of 3906994176 blocks per
# drive holding VDs 0 and 2; array 1 a RAID 1 of 976748544 blocks per drive (VD 1).
ARRAY0, DRIVE0, ARRAY1 = 3906994176, 3907050336, 976748544
LEVELS = "one of the numbers 0, 1, 5, 6, 17"
SECTORS = "one of the numbers 0, 512, 4096"
A_BYTE, A_WORD = "a number from 0 to 255", "a number from 0 to 65535"

# (case, JSON pointer, value put there, the line's member path, what it says the member may hold).
REFUSED = [
    ("level_beyond_a_byte", LD0 + "/raid/primary", 65536, "controllers[0].logicalDrives[0].raid.primary", LEVELS),
    ("level_of_no_layout", LD0 + "/raid/primary", 99, "controllers[0].logicalDrives[0].raid.primary", LEVELS),
    ("qualifier", LD0 + "/raid/qualifier", 256, "controllers[0].logicalDrives[0].raid.qualifier", A_BYTE),
    ("strip_beyond_a_byte", LD0 + "/stripSize", 256, "controllers[0].logicalDrives[0].stripSize", A_BYTE),
    ("span_array", LD0 + "/spans/0/array", 65536, "controllers[0].logicalDrives[0].spans[0].array", A_WORD),
    ("row_device_id", C0 + "/arrays/0/drives/0/deviceId", 65536, "controllers[0].arrays[0].drives[0].deviceId",
     A_WORD),
    ("spare_device_id", C0 + "/spares/0/deviceId", 65535, "controllers[0].spares[0].deviceId",
     "a number from 0 to 65534"),
    ("spare_array", C0 + "/spares/1/dedicatedTo", [65536], "controllers[0].spares[1].dedicatedTo[0]", A_WORD),
    ("max_lds", C0 + "/profile/limits/maxLds", 2 ** 63, "controllers[0].profile.limits.maxLds", A_BYTE),
    ("max_pds", C0 + "/profile/limits", Beside("maxConfigurablePds", 65536),
     "controllers[0].profile.limits.maxConfigurablePds", A_WORD),
    ("after_a_text", "/faults", [{"after": "zz", "status": 4}], "faults[0].after", "a number"),
    ("after_a_list", "/faults", [{"after": [], "status": 4}], "faults[0].after", "a number"),
    ("after_below_0", "/faults", [{"after": -1, "status": 4}], "faults[0].after", "a number"),
    ("fault_drive", "/faults", [{"driveState": "failed", "drive": 65535}], "faults[0].drive",
     "a number from 0 to 65534"),
    # Each number within its field's width, or its set.
    ("strip_of_no_profile_size", LD0 + "/stripSize", 99, "controllers[0].logicalDrives[0].stripSize",
     "0 or a strip size from 1 to 11 (the profile's limits)"),
    ("strip_past_the_profiles_largest", LD0 + "/stripSize", 12, "controllers[0].logicalDrives[0].stripSize",
     "0 or a strip size from 1 to 11 (the profile's limits)"),
    ("sector_of_3_bytes", C0 + "/drives/0/blockSize", 3, "controllers[0].drives[0].blockSize", SECTORS),
    ("sector_of_1024_bytes", C0 + "/drives/0/blockSize", 1024, "controllers[0].drives[0].blockSize", SECTORS),
    ("sector_of_65536_bytes", C0 + "/drives/0/blockSize", 65536, "controllers[0].drives[0].blockSize", SECTORS),
    ("temperature", C0 + "/drives/0/temperature", 300, "controllers[0].drives[0].temperature", A_BYTE),
    ("pci_vendor", C0 + "/pci/vendorId", 65536, "controllers[0].pci.vendorId", A_WORD),
    ("pci_bus", C0 + "/pci/bus", 65536, "controllers[0].pci.bus", A_BYTE),
    ("clock_hour", C0 + "/profile/controllerTime/hour", 99, "controllers[0].profile.controllerTime.hour",
     "a number from 0 to 23"),
    ("enclosure_slots", C0 + "/enclosures/0/slots", 2 ** 32, "controllers[0].enclosures[0].slots", A_BYTE),
    ("properties_not_hex", C0 + "/profile", Beside("properties", "0 % " * 32),
     "controllers[0].profile.properties", "a text of 128 hexadecimal digits"),
    ("properties_short", C0 + "/profile", Beside("properties", "00" * 63),
     "controllers[0].profile.properties", "a text of 128 hexadecimal digits"),
]

# Values at the edge of what the members hold, and a foreign drive smaller than its array (the
# import judges it): the host loads them as they are.
ACCEPTED = [
    ("raid_1e", LD0 + "/raid/primary", 0x11),
    ("level_as_a_text", LD0 + "/raid/primary", "0x5"),
    ("sectors_of_4096_bytes", C0 + "/drives/5/blockSize", 4096),
    ("the_largest_strip", LD0 + "/stripSize", 11),
    ("lds_of_a_byte", C0 + "/profile/limits/maxLds", 255),
    ("joined_with_the_whole_drive", C0 + "/arrays/0/drives/0", {"deviceId": 0, "coercedBlocks": DRIVE0}),
    ("an_ld_filling_its_array", C0 + "/logicalDrives/1/spans/0/blocks", ARRAY1),
    ("after_spent", "/faults", [{"after": 0, "status": 4}]),
    ("a_small_foreign_drive", C0 + "/drives/13/sizeBlocks", 976748544),  # drive 37, 252:13
    ("a_strip_of_512_bytes", LD0 + "/stripSize", 0),
    ("a_strip_the_profile_allows", LD0 + "/stripSize", 1),
    ("a_sector_size_not_reported", C0 + "/drives/5/blockSize", 0),
    ("the_last_hour", C0 + "/profile/controllerTime/hour", 23),
    ("a_group_as_large_as_its_drives", C0 + "/arrays/1/sizeBlocks", 976762584),
    ("vds_side_by_side", LD0 + "/spans/0/blocks", 1953525168),
]

# Sizes that cannot fit each other: the line names the LD or array and the drive. The built-in /c0:
# VD 0 at blocks 0 to 1953525167 and VD 2 from 1953525168 to the end of array 0; drive 4 (976762584
# blocks) the member of array 1 (976748544 per drive); the foreign group's array of 1953497088
# blocks per drive, its one LD filling it.
SIZES = [
    ("a_vd_twice_its_group", LD0 + "/spans/0/blocks", 7813988352,
     "controllers[0]: logical drive 0 (7813988352 blocks from block 0) does not fit in array 0 of 3906994176 "
     "blocks per drive"),
    ("a_vd_past_the_end", C0 + "/logicalDrives/2/spans/0/startBlock", 1953525169,
     "controllers[0]: logical drive 2 (1953469008 blocks from block 1953525169) does not fit in array 0 of "
     "3906994176 blocks per drive"),
    ("a_span_on_another", C0 + "/logicalDrives/2/spans/0/startBlock", 1953525167,
     "controllers[0]: logical drives 0 and 2 overlap on array 0 from block 1953525167"),
    ("a_member_of_0_blocks", C0 + "/drives/4/sizeBlocks", 0,
     "controllers[0]: drive 4 of 0 blocks is a member of array 1"),
    ("a_group_larger_than_its_drive", C0 + "/arrays/1/sizeBlocks", 976762585,
     "controllers[0]: array 1 of 976762585 blocks per drive is larger than drive 4 (976762584 blocks)"),
    ("a_group_larger_than_a_member_joined_with", C0 + "/arrays/0/drives/0", {"deviceId": 0, "coercedBlocks": 3906994175},
     "controllers[0]: array 0 of 3906994176 blocks per drive is larger than drive 0 (3906994175 blocks)"),
    ("a_foreign_vd_past_its_group", C0 + "/foreignConfigs/0/logicalDrives/0/spans/0/blocks", 1953497089,
     "controllers[0] foreign configuration 0: logical drive 0 (1953497089 blocks from block 0) does not fit in "
     "array 0 of 1953497088 blocks per drive"),
]

# The driver host: each number within its field, the block sizes of its devices' sets.
DRIVER_REFUSED = [
    ("device_slot", "/adapters/0/topology/devices/1/slot", 2 ** 32, "adapters[0].topology.devices[1].slot", A_WORD),
    ("device_sector", "/adapters/0/topology/devices/2/blockSize", 1024, "adapters[0].topology.devices[2].blockSize",
     "one of the numbers 512, 520, 4096"),
    ("pci_vendor", "/adapters/0/pci/vendorId", 65536, "adapters[0].pci.vendorId", A_WORD),
]
DRIVER_ACCEPTED = [
    ("sectors_of_520_bytes", "/adapters/0/topology/devices/2/blockSize", 520),
    ("sectors_of_4096_bytes", "/adapters/0/topology/devices/2/blockSize", 4096),
]


class Ranges(e2ecase.Case):
    def probe(self, cases, host="host"):
        """What each load of the built-in host with the value in its place said, and whether its file
        was kept; the folder of the files."""
        folder = sh.scratch_dir("ravcli-ranges-")
        built_in = types.states("built-in")[host]
        with open(built_in) as f:
            doc = json.load(f)
        lines = "".join("%s\t%s\n" % (pointer, json.dumps(value_at(doc, pointer, value))) for pointer, value in cases)
        env = dict(os.environ, QUARRIX_SIM_STATE=os.path.join(folder, "unused.json"),
                   ASAN_OPTIONS=sh.asan_options("malloc_context_size=0"))
        done = subprocess.run([types.PROBE, host, built_in, folder], input=lines,
                              capture_output=True, text=True, env=env)
        self.assertEqual(0, done.returncode, done.stderr[-3000:])
        self.assertEqual("", sh.sanitizer_report(done.stderr))
        answers = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual(len(cases), len(answers))
        return answers, folder

    def test_a_number_beyond_its_member_refuses_the_file(self):
        answers, folder = self.probe([(pointer, value) for _, pointer, value, _, _ in REFUSED])
        for n, ((name, _, _, path, may_hold), answer) in enumerate(zip(REFUSED, answers)):
            self.expect(name, (answer["said"].splitlines(), answer["kept"]),
                        (["simulated host: %s/state%d.json: %s is not %s" % (folder, n, path, may_hold)], True))

    def test_numbers_within_their_members_load(self):
        for host, accepted in (("host", ACCEPTED), ("driver", DRIVER_ACCEPTED)):
            answers, _ = self.probe([(pointer, value) for _, pointer, value in accepted], host)
            for (name, _, _), answer in zip(accepted, answers):
                self.expect("%s: %s" % (host, name), (answer["said"], answer["kept"]), ("", True))

    def test_a_driver_number_beyond_its_member_refuses_the_file(self):
        answers, folder = self.probe([(pointer, value) for _, pointer, value, _, _ in DRIVER_REFUSED], "driver")
        for n, ((name, _, _, path, may_hold), answer) in enumerate(zip(DRIVER_REFUSED, answers)):
            self.expect(name, (answer["said"].splitlines(), answer["kept"]),
                        (["simulated driver: %s/state%d.json: %s is not %s" % (folder, n, path, may_hold)], True))

    def test_sizes_that_cannot_fit_each_other_refuse_the_file(self):
        answers, folder = self.probe([(pointer, value) for _, pointer, value, _ in SIZES])
        for n, ((name, _, _, line), answer) in enumerate(zip(SIZES, answers)):
            self.expect(name, (answer["said"].splitlines(), answer["kept"]),
                        (["simulated host: %s/state%d.json: %s" % (folder, n, line)], True))


# A number beyond its member, and what a command then answers: the one line, the command failing,
# the file kept.
PROGRAM_ROWS = [
    ("a_level_read_as_raid_0", LD0 + "/raid/primary", 65536, "/c0/v0 show",
     "controllers[0].logicalDrives[0].raid.primary is not " + LEVELS),
    ("max_lds_of_2_63", C0 + "/profile/limits/maxLds", 2 ** 63, "/c0 show all",
     "controllers[0].profile.limits.maxLds is not " + A_BYTE),
    ("after_a_text", "/faults", [{"after": "zz", "status": 4}], "/c0 show", "faults[0].after is not a number"),
    ("a_strip_of_16_tb", LD0 + "/stripSize", 99, "/c0/v0 show all",
     "controllers[0].logicalDrives[0].stripSize is not 0 or a strip size from 1 to 11 (the profile's limits)"),
    ("a_vd_twice_its_group", LD0 + "/spans/0/blocks", 7813988352, "/c0/v0 show",
     "controllers[0]: logical drive 0 (7813988352 blocks from block 0) does not fit in array 0 of 3906994176 "
     "blocks per drive"),
    ("a_group_larger_than_its_drive", C0 + "/arrays/1/sizeBlocks", 976762585, "/c0/v1 show",
     "controllers[0]: array 1 of 976762585 blocks per drive is larger than drive 4 (976762584 blocks)"),
]


class Program(e2ecase.Case):
    @e2ecase.cases(PROGRAM_ROWS)
    def test_the_command_fails_and_the_file_is_kept(self, name, pointer, value, command, line):
        folder = sh.scratch_dir("ravcli-range-")
        path = os.path.join(folder, "host.json")
        shutil.copyfile(types.states("built-in")["host"], path)
        with open(path) as f:
            doc = json.load(f)
        steps = [int(step) if step.isdigit() else step for step in pointer.split("/")[1:]]
        types.put(doc, steps, value)
        sh.write_state(path, doc)
        text = types.read_bytes(path)
        r = sh.run(command.split() + ["J", "nolog"], state_path=path)
        self.expect("the command fails", r.json()["Controllers"][0]["Command Status"]["Status"], "Failure")
        self.expect("one line names the member", [l for l in r.stderr.splitlines() if l.startswith("simulated")],
                    ["simulated host: %s: %s" % (path, line)])
        self.expect("the file is kept", types.read_bytes(path), text)


if __name__ == "__main__":
    e2ecase.main()
