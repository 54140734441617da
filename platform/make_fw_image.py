#!/usr/bin/env python3
"""Makes a firmware image that the built-in simulated host flashes: for the RAID controllers (each
kind carries its family word, the checkword the controller reports), the IT adapter, the IR3
adapter, and the drives behind an IT adapter and behind a RAID controller.

    platform/make_fw_image.py raid9760 c0.rom      # /c0 download file=c0.rom
    platform/make_fw_image.py raid9740 c1.rom      # /c1 download file=c1.rom
    platform/make_fw_image.py it it.bin            # /c2 download file=it.bin
    platform/make_fw_image.py ir3 ir3.bin          # /c3 download file=ir3.bin
    platform/make_fw_image.py itdrive d.bin        # /c2/e0/s0 download src=d.bin
    platform/make_fw_image.py raiddrive d.bin      # /c0/e252/s0 download src=d.bin

The default versions are newer than the built-in host's; a controller refuses an image no newer
than its own, so a second flash needs --version (and for a RAID image --package) set higher. The
adapters' images carry the built-in adapter's package version unless --package names another. A
RAID controller runs a flashed image once it restarts (/cx restart, or the next run after
/cx shutdown); until then `/cx show all` lists it under its pending images.

Each image carries what `show file=<image>` reads: a RAID image its "APP " and "BIOS" components
with the package version; the IT image a boot block and a firmware header of the current form
with the firmware and package versions, the supported devices and the NVDATA; the IR3 image the
classic header, its versions and the NVDATA the adapter keeps. `show file=` inspects only the
current form: it answers the IR3 image "Invalid CBB signature", although /c3 download flashes it.

A drive image sets the drive's firmware revision (--version, four characters): an IT drive (SAS
or SATA) takes only the simulator's own format, the "SIMDRVFW" magic, the revision and the image
length (32 bits, little-endian) in a 16-byte header, and refuses any other file; a RAID
controller's drive takes any file and makes its first four bytes, when printable, its revision.
"""
import argparse
import struct
import sys

# RAID kinds: family word, application version, package version, BIOS version.
RAID = {"raid9760": (b"QX40", "5.270.00-4100", "52.27.0-5200", "7.27.00.0_0x071B0000"),
        "raid9740": (b"QX41", "5.270.00-4100", "52.27.0-5200", "7.27.00.0_0x071B0000")}
# Adapter kinds: firmware version, package version (the built-in adapter's), NVDATA version, the
# adapter's subsystem device, and the PCI revisions its NVDATA serves.
ADAPTERS = {"it": ("18.00.00.00", "17.00.03.00", 0x11000003, 0x4050, (0, 5)),
            "ir3": ("15.00.00.00", "14.00.06.00", 0x0E000005, 0x4051, (2, 2))}

# Drive kinds: the revision a drive takes from the image.
DRIVES = {"itdrive": "S002", "raiddrive": "S002"}
DRIVE_SIZE = 65536          # a whole number of 512-byte blocks, sent in several pieces
DRIVE_MAGIC = b"SIMDRVFW"

RAID_SIZE = 65536           # a RAID image is a whole number of 64 KiB blocks
COMPONENT = RAID_SIZE // 2  # each of its two components
HEADER, VERSION_AT, KEYS_AT = 1084, 64, 512
VENDOR, DEVICE = 0x1E81, 0x00E6
# The classic header's words, and the current header's (the adapters' image headers).
CLASSIC = (0xEA000000, 0x5AFAA55A, 0xA55AFAA5, 0x5AA55AFA)
CURRENT = (0xEA000000, 0x5AEAA500, 0xA55AEAA5, 0x5AA55AEA)
WHAT_MARKER = 0x29232840    # the what-string marker of a current header, at 100 and 136
EXT_HEADER = 64             # an extended image's header: type at 0, size at 8, next at 12
EXT_NVDATA, EXT_DEVICES = 3, 7


def raid_component(family, code, version, keys, size):
    """One component: its header (family word, code, length, version text offset, key=value block
    offset), the version text and the key=value block."""
    part = bytearray(size)
    part[0:4] = family
    part[16:20] = code
    struct.pack_into("<II", part, 24, size, VERSION_AT)
    struct.pack_into("<I", part, 40, KEYS_AT)
    text = version.encode()
    part[VERSION_AT:VERSION_AT + len(text)] = text
    block = b"".join(k.encode() + b"=" + v.encode() + b"\0" for k, v in keys)
    struct.pack_into("<I", part, KEYS_AT, len(block))
    part[KEYS_AT + 4:KEYS_AT + 4 + len(block)] = block
    return part


def raid_image(family, version, package, bios):
    """The application ("APP ", its key=value block holding the package version) and the BIOS."""
    return bytes(raid_component(family, b"APP ", version, [("PACKAGE", package)], COMPONENT) +
                 raid_component(family, b"BIOS", bios, [], RAID_SIZE - COMPONENT))


def version_word(text):
    """"a.b.c.d" as the word whose top byte is a."""
    parts = [int(p) for p in text.split(".")]
    if len(parts) != 4 or not all(0 <= p <= 255 for p in parts):
        raise ValueError("a version is four numbers 0-255: a.b.c.d")
    return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]


def nvdata_image(version, subdevice, revisions, next_offset=0):
    """The NVDATA extended image: its header, the signature, its version, and the product record
    (eight words on) naming the adapter and the PCI revisions it serves."""
    words = 8
    data = bytearray(32 + 4 * words + 32)
    data[0:4] = b"nroV"
    struct.pack_into("<I", data, 8, version)
    struct.pack_into("<H", data, 28, words)
    record = 4 * words
    struct.pack_into("<HHHH", data, record + 40, VENDOR, DEVICE, VENDOR, subdevice)
    data[record + 48], data[record + 50] = revisions
    header = bytearray(EXT_HEADER)
    header[0] = EXT_NVDATA
    struct.pack_into("<II", header, 8, EXT_HEADER + len(data), next_offset)
    return bytes(header + data)


def devices_image(revisions, next_offset):
    """The supported-devices extended image: one entry, the adapter's device and its revisions."""
    data = bytearray(8 + 16)
    data[2] = 1
    struct.pack_into("<H", data, 8, DEVICE)
    data[16], data[17] = revisions
    header = bytearray(EXT_HEADER)
    header[0] = EXT_DEVICES
    struct.pack_into("<II", header, 8, EXT_HEADER + len(data), next_offset)
    return bytes(header + data)


def image_header(image, at, words, version, package, length, first_ext):
    struct.pack_into("<IIII", image, at, *words)
    struct.pack_into("<I", image, at + 20, version)
    struct.pack_into("<I", image, at + 28, package)
    struct.pack_into("<II", image, at + 44, length, first_ext)


def zero_word_sum(image, at):
    """Sets the word at `at` so that the 32-bit words of the image add up to 0."""
    struct.pack_into("<I", image, at, 0)
    total = sum(struct.unpack_from("<%dI" % (len(image) // 4), image)) & 0xFFFFFFFF
    struct.pack_into("<I", image, at, (-total) & 0xFFFFFFFF)


def it_image(version, package, nvdata, subdevice, revisions):
    """An image of the current form: a boot block, then the firmware header (at the boot block's
    length) with the versions and the extended images: the supported devices, then the NVDATA."""
    size, firmware, devices, nvdata_at = 0x9000, 0x400, 0x100, 0x200
    image = bytearray(size)
    words = (version_word(version), version_word(package))
    image_header(image, 0, CURRENT, words[0], words[1], firmware, 0)
    image_header(image, firmware, CURRENT, words[0], words[1], size - firmware, devices)
    # The NVDATA version beside the firmware version, as the adapter's flash check reads it.
    struct.pack_into("<I", image, firmware + 24, nvdata)
    for at in (0, firmware):
        struct.pack_into("<I", image, at + 100, WHAT_MARKER)
        struct.pack_into("<I", image, at + 136, WHAT_MARKER)
    ext = devices_image(revisions, nvdata_at)
    image[firmware + devices:firmware + devices + len(ext)] = ext
    ext = nvdata_image(nvdata, subdevice, revisions)
    image[firmware + nvdata_at:firmware + nvdata_at + len(ext)] = ext
    zero_word_sum(image, firmware - 4)
    return bytes(image)


def ir3_image(version, package, nvdata, subdevice, revisions):
    """A classic image: the signature words, the versions, the NVDATA the adapter keeps as its one
    extended image, and a zero 32-bit word sum."""
    size, nvdata_at = 20480, 0x200
    image = bytearray(size)
    image_header(image, 0, CLASSIC, version_word(version), version_word(package), size, nvdata_at)
    image[104:109] = b"SIMFW"
    ext = nvdata_image(nvdata, subdevice, revisions)
    image[nvdata_at:nvdata_at + len(ext)] = ext
    zero_word_sum(image, 100)
    return bytes(image)


def drive_revision(text):
    if len(text) != 4 or not all(" " < c <= "~" for c in text):
        raise ValueError("a drive revision is four printable characters")
    return text.encode()


def filler(n):
    return bytes((i * 7) & 0xFF for i in range(n))


def it_drive_image(revision):
    """The IT drives' format: magic, revision, the image's length, then the code."""
    head = DRIVE_MAGIC + drive_revision(revision) + struct.pack("<I", DRIVE_SIZE)
    return head + filler(DRIVE_SIZE - len(head))


def raid_drive_image(revision):
    """A RAID controller's drive reads its revision from the image's first four bytes."""
    head = drive_revision(revision)
    return head + filler(DRIVE_SIZE - len(head))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], epilog=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=sorted(RAID) + sorted(ADAPTERS) + sorted(DRIVES))
    parser.add_argument("file")
    parser.add_argument("--version", help="RAID: the application version text; IT, IR3: a.b.c.d; "
                                          "itdrive, raiddrive: the four-character revision")
    parser.add_argument("--package", help="RAID: the package version text; IT, IR3: a.b.c.d")
    args = parser.parse_args(argv)
    try:
        if args.kind in DRIVES:
            make = it_drive_image if args.kind == "itdrive" else raid_drive_image
            image = make(args.version or DRIVES[args.kind])
        elif args.kind in RAID:
            family, version, package, bios = RAID[args.kind]
            image = raid_image(family, args.version or version, args.package or package, bios)
        else:
            version, package, nvdata, subdevice, revisions = ADAPTERS[args.kind]
            make = it_image if args.kind == "it" else ir3_image
            image = make(args.version or version, args.package or package, nvdata, subdevice, revisions)
    except ValueError as e:
        parser.error(str(e))
    with open(args.file, "wb") as f:
        f.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
