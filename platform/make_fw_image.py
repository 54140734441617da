#!/usr/bin/env python3
"""Makes a firmware image that the built-in simulated host flashes: for the RAID controllers (each
kind carries its family word, the checkword the controller reports), the IT adapter and the IR3
adapter.

    platform/make_fw_image.py raid9760 c0.rom      # /c0 download file=c0.rom
    platform/make_fw_image.py raid9740 c1.rom      # /c1 download file=c1.rom
    platform/make_fw_image.py it it.bin            # /c2 download file=it.bin
    platform/make_fw_image.py ir3 ir3.bin          # /c3 download file=ir3.bin

The default versions are newer than the built-in host's; a controller refuses an image no newer
than its own, so a second flash needs --version (and for a RAID image --package) set higher.
"""
import argparse
import struct
import sys
import zlib

# RAID kinds: family word, application version, package version.
RAID = {"raid9760": (b"QX40", "5.270.00-4100", "52.27.0-5200"),
        "raid9740": (b"QX41", "5.270.00-4100", "52.27.0-5200")}
ADAPTERS = {"it": "18.00.00.00", "ir3": "15.00.00.00"}

RAID_SIZE = 65536           # a RAID image is a whole number of 64 KiB blocks
HEADER, VERSION_AT, KEYS_AT = 1084, 64, 512
SIGNED = 0xEB000042         # the signed-component word of the IT adapter's images
IT_DEVICE, VENDOR = 0x00E6, 0x1E81
IT_NVDATA = 0x11000003


def raid_image(family, version, package):
    """One "APP " component over the whole image: its header, the version text and a key=value
    block with the package version."""
    image = bytearray(RAID_SIZE)
    image[0:4] = family
    image[16:20] = b"APP "
    struct.pack_into("<II", image, 24, RAID_SIZE, VERSION_AT)
    struct.pack_into("<I", image, 40, KEYS_AT)
    text = version.encode()
    image[VERSION_AT:VERSION_AT + len(text)] = text
    keys = b"PACKAGE=" + package.encode() + b"\0"
    struct.pack_into("<I", image, KEYS_AT, len(keys))
    image[KEYS_AT + 4:KEYS_AT + 4 + len(keys)] = keys
    return bytes(image)


def version_word(text):
    """"a.b.c.d" as the word whose top byte is a."""
    parts = [int(p) for p in text.split(".")]
    if len(parts) != 4 or not all(0 <= p <= 255 for p in parts):
        raise ValueError("a version is four numbers 0-255: a.b.c.d")
    return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]


def component_crc(data):
    """The reflected CRC-32 from 0, without the final inversion."""
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF


def it_image(version):
    """A signed image: a boot block ("CBB ") and the application ("APP ") whose extended images
    list the adapter's device and its NVDATA."""
    size, app = 0x9000, 0x400
    word = version_word(version)
    image = bytearray(size)
    struct.pack_into("<I", image, 0, SIGNED)
    image[16:20] = b"CBB "
    struct.pack_into("<I", image, 24, app)
    image[48:52] = b"FEXP"
    struct.pack_into("<II", image, 52, 256, 0)
    struct.pack_into("<I", image, 84, word)
    struct.pack_into("<I", image, app, SIGNED)
    image[app + 16:app + 20] = b"APP "
    struct.pack_into("<I", image, app + 24, size - app)
    struct.pack_into("<II", image, app + 84, word, IT_NVDATA)
    struct.pack_into("<I", image, app + 124, 0x100)
    # The supported devices: one entry, revisions 0 to 5; then the NVDATA.
    devices, nvdata = app + 0x100, app + 0x200
    image[devices] = 7
    struct.pack_into("<II", image, devices + 8, 64 + 8 + 16, nvdata - app)
    image[devices + 64 + 2] = 1
    struct.pack_into("<H", image, devices + 72, IT_DEVICE)
    image[devices + 80], image[devices + 81] = 0, 5
    image[nvdata] = 3
    struct.pack_into("<II", image, nvdata + 8, 192, 0)
    struct.pack_into("<I", image, nvdata + 72, IT_NVDATA)
    struct.pack_into("<H", image, nvdata + 92, 4)
    struct.pack_into("<HH", image, nvdata + 120, VENDOR, IT_DEVICE)
    image[nvdata + 128], image[nvdata + 130] = 0, 5
    struct.pack_into("<I", image, 56, component_crc(bytes(image[0:56]) + bytes(image[60:app])))
    return bytes(image)


def ir3_image(version):
    """A classic image: the signature words, the version and a zero 32-bit word sum."""
    size = 20480
    image = bytearray(size)
    struct.pack_into("<IIII", image, 0, 0xEA000000, 0x5AFAA55A, 0xA55AFAA5, 0x5AA55AFA)
    struct.pack_into("<I", image, 20, version_word(version))
    struct.pack_into("<I", image, 44, size)
    image[104:109] = b"SIMFW"
    total = sum(struct.unpack_from("<%dI" % (size // 4), image)) & 0xFFFFFFFF
    struct.pack_into("<I", image, 100, (-total) & 0xFFFFFFFF)
    return bytes(image)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kind", choices=sorted(RAID) + sorted(ADAPTERS))
    parser.add_argument("file")
    parser.add_argument("--version", help="RAID: the application version text; IT, IR3: a.b.c.d")
    parser.add_argument("--package", help="RAID: the package version text")
    args = parser.parse_args(argv)
    try:
        if args.kind in RAID:
            family, version, package = RAID[args.kind]
            image = raid_image(family, args.version or version, args.package or package)
        elif args.kind == "it":
            image = it_image(args.version or ADAPTERS["it"])
        else:
            image = ir3_image(args.version or ADAPTERS["ir3"])
    except ValueError as e:
        parser.error(str(e))
    with open(args.file, "wb") as f:
        f.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
