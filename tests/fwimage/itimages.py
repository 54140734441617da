"""Builders of IT adapter image files: image headers, extended images, flash layouts, option ROMs."""
import struct

CURRENT = (0x5AEAA500, 0xA55AEAA5, 0x5AA55AEA)
LEGACY = (0x5AFAA55A, 0xA55AFAA5, 0x5AA55AFA)
WHAT = b"\x40\x28\x23\x29"


def put_header(buf, at, next_at=0, ext_at=0, fw=(0, 0, 0, 0), pkg=(0, 0, 0, 0), words=CURRENT, first=0):
    """An image header at `at`: versions most significant byte first."""
    struct.pack_into("<IIII", buf, at, first, *words)
    buf[at + 20:at + 24] = bytes(reversed(fw))
    buf[at + 28:at + 32] = bytes(reversed(pkg))
    struct.pack_into("<II", buf, at + 44, next_at, ext_at)
    buf[at + 100:at + 104] = WHAT
    buf[at + 136:at + 140] = WHAT


def put_ext(buf, at, kind, link=0):
    buf[at] = kind
    struct.pack_into("<I", buf, at + 12, link)


def put_nvdata(buf, at, version, ids, words=3, link=0):
    """An NVDATA extended image at `at`: its ids follow `words` 32-bit words."""
    put_ext(buf, at, 3, link)
    data = at + 64
    struct.pack_into("<I", buf, data + 8, version)
    struct.pack_into("<H", buf, data + 28, words)
    struct.pack_into("<HHHH", buf, data + 4 * words + 40, *ids)


def balance(buf):
    """Makes the 32-bit word sum 0 through the image's last word."""
    struct.pack_into("<I", buf, len(buf) - 4, 0)
    total = sum(struct.unpack_from("<%dI" % (len(buf) // 4), buf)) & 0xFFFFFFFF
    struct.pack_into("<I", buf, len(buf) - 4, (-total) & 0xFFFFFFFF)


def firmware(nvdata=True, size=0x4000, fw=(6, 0, 0, 0), pkg=(24, 1, 100, 5)):
    """An unsigned current-form firmware image: boot block, firmware header at 0x1000, NVDATA."""
    buf = bytearray(size)
    put_header(buf, 0, next_at=0x1000)
    put_header(buf, 0x1000, ext_at=0x800 if nvdata else 0, fw=fw, pkg=pkg)
    if nvdata:
        put_ext(buf, 0x1800, 5, link=0xA00)
        put_nvdata(buf, 0x1A00, 0x0E010000, (0x1000, 0x97, 0x1000, 0x3090))
    balance(buf)
    return buf


def rom(code_type, length, version=0, low=(0, 0), last=False, what=b"", struct_rev=3):
    """One option ROM image of `length` bytes with its PCI data structure at 0x40."""
    r = bytearray(length)
    struct.pack_into("<H", r, 0, 0xAA55)
    struct.pack_into("<H", r, 0x18, 0x40)
    r[0x40:0x44] = b"PCIR"
    r[0x40 + 0x0C] = struct_rev
    struct.pack_into("<HHBB", r, 0x40 + 0x10, length // 512, version, code_type, 0x80 if last else 0)
    low_at = 0x40 + (0x1C if struct_rev > 2 else 0x18)
    r[low_at:low_at + 2] = bytes(low)
    if what:
        r[0x100:0x100 + len(what)] = what
    return r


def flash(regions=None, flash_size=None, layouts=None, bios=None):
    """A complete flash image of 768 KiB: boot region, firmware region at 256 KiB, BIOS at 512 KiB.
    The firmware header of region 1 (0x40100) holds the layout and NVDATA in its extended chain."""
    size = 0xC0000
    buf = bytearray(size)
    put_header(buf, 0, next_at=0x100)
    struct.pack_into("<I", buf, 0x104, 0xFFFFFFFF)  # boot block's own firmware header is not current
    fw = 0x40100
    put_header(buf, fw, next_at=0x1000, ext_at=0x200, fw=(7, 1, 0, 2), pkg=(25, 2, 0, 1))
    put_ext(buf, fw + 0x200, 6, link=0x800)
    put_nvdata(buf, fw + 0x800, 0x0E020000, (0x1000, 0xAB, 0x1000, 0x4000))
    if regions is None:
        regions = [(0, 0, 0x40000), (1, 0x40000, 0x40000), (2, 0x80000, 0x40000)]
    if layouts is None:
        layouts = [(size if flash_size is None else flash_size, regions)]
    data = fw + 0x200 + 64
    struct.pack_into("<BxHH", buf, data + 2, 12, len(layouts), len(layouts[0][1]))
    at = data + 16
    for total, recs in layouts:
        struct.pack_into("<I", buf, at, total)
        at += 16
        for kind, off, length in recs:
            struct.pack_into("<BxxxII", buf, at, kind, off, length)
            at += 12
    if bios is None:
        bios = (rom(0, 1024, 0x0700, (0x10, 0x00)) +
                rom(1, 1024, what=WHAT + b" FCode Version 4.17.00.00\0", last=True))
    buf[0x80000:0x80000 + len(bios)] = bios
    return buf


def signed_flash(size, bios=None):
    """A signed boot block image whose payload (at 0x100) chains a flash layout and NVDATA; the
    layout holds a firmware region at 0 and a signed BIOS region at 256 KiB up to `size`."""
    buf = bytearray(size)
    struct.pack_into("<I", buf, 0, 0xEB000042)
    buf[16:20] = b"CBB "
    struct.pack_into("<I", buf, 24, 0x100)
    buf[48:52] = b"FEXP"
    struct.pack_into("<I", buf, 52, 256)
    payload = 0x100
    buf[payload + 84:payload + 88] = bytes((3, 2, 1, 9))  # 09.01.02.03
    buf[payload + 44:payload + 48] = bytes((0, 0, 5, 26))  # 26.05.00.00
    struct.pack_into("<I", buf, payload + 124, 0x200)
    put_ext(buf, payload + 0x200, 6, link=0x800)
    put_nvdata(buf, payload + 0x800, 0x0F000001, (0x1000, 0xE6, 0x1000, 0x3010))
    data = payload + 0x200 + 64
    struct.pack_into("<BxHH", buf, data + 2, 12, 1, 2)
    struct.pack_into("<I", buf, data + 16, size)
    struct.pack_into("<BxxxIIBxxxII", buf, data + 32, 1, 0, 0x40000, 2, 0x40000, size - 0x40000)
    struct.pack_into("<I", buf, 0x40000, 0xEB000042)
    if bios is None:
        bios = rom(0, 512, 0x0700, (0x10, 0x00), last=True)
    buf[0x40100:0x40100 + len(bios)] = bios
    return buf
