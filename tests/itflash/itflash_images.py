"""Builders of IT adapter firmware images for flashing: signed component images (boot block and
application with CRC, supported-device list and NVDATA) and message-interface images (two headers,
extended chain, zero word sum)."""
import struct

CURRENT = (0x5AEAA500, 0xA55AEAA5, 0x5AA55AEA)


def crc(data):
    """The component CRC: reflected CRC-32, initial value 0, no final inversion."""
    return _crc0(data)


_TABLE = []
for _i in range(256):
    _c = _i
    for _ in range(8):
        _c = (0xEDB88320 ^ (_c >> 1)) if _c & 1 else _c >> 1
    _TABLE.append(_c)


def _crc0(data):
    c = 0
    for b in data:
        c = _TABLE[(c ^ b) & 0xFF] ^ (c >> 8)
    return c


def version_word(v):
    """(major, minor, unit, dev) as the little-endian word whose top byte is major."""
    return v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3]


def put_devices(buf, at, link, entries):
    """A supported-device list extended image: entries (device id, low rev, high rev)."""
    buf[at] = 7
    struct.pack_into("<II", buf, at + 8, 64 + 8 + 16 * len(entries), link)
    data = at + 64
    buf[data + 2] = len(entries)
    for i, (dev, low, high) in enumerate(entries):
        e = data + 8 + 16 * i
        struct.pack_into("<H", buf, e, dev)
        buf[e + 8], buf[e + 9] = low, high


def put_nvdata(buf, at, link, version, vendor=0x1E81, device=0x00E6, low=0, high=5):
    """An NVDATA extended image: version word at header + 72, product record at data + 16."""
    buf[at] = 3
    struct.pack_into("<II", buf, at + 8, 192, link)
    data = at + 64
    struct.pack_into("<I", buf, data + 8, version)
    struct.pack_into("<H", buf, data + 28, 4)
    rec = data + 16
    struct.pack_into("<HH", buf, rec + 40, vendor, device)
    buf[rec + 48], buf[rec + 50] = low, high


def signed(version=(24, 0, 0, 1), nvdata=0x0F010000, devices=((0x00E6, 0, 5),), size=0x9000, nv_vendor=0x1E81,
           chain=None):
    """A signed firmware file: "CBB " component of 1 KiB at 0, "APP " component after it whose
    extended chain (relative to the APP header) holds the device list at 0x100 and NVDATA at 0x200."""
    buf = bytearray(size)
    cbb, app = 0, 0x400
    struct.pack_into("<I", buf, cbb, 0xEB000042)
    buf[cbb + 16:cbb + 20] = b"CBB "
    struct.pack_into("<I", buf, cbb + 24, app)
    buf[cbb + 48:cbb + 52] = b"FEXP"
    struct.pack_into("<I", buf, cbb + 52, 256)
    struct.pack_into("<I", buf, cbb + 84, version_word(version))
    struct.pack_into("<I", buf, app, 0xEB000042)
    buf[app + 16:app + 20] = b"APP "
    struct.pack_into("<I", buf, app + 24, size - app)
    struct.pack_into("<II", buf, app + 84, version_word(version), nvdata)
    first, links = chain if chain is not None else (0x100, (0x200, 0))
    struct.pack_into("<I", buf, app + 124, first)
    put_devices(buf, app + 0x100, links[0], devices)
    put_nvdata(buf, app + 0x200, links[1], nvdata, vendor=nv_vendor)
    struct.pack_into("<I", buf, cbb + 56, 0)
    c = _crc0(bytes(buf[0:56]) + bytes(buf[60:app]))
    struct.pack_into("<I", buf, cbb + 56, c)
    return buf


def balance(buf):
    struct.pack_into("<I", buf, len(buf) - 4, 0)
    total = sum(struct.unpack_from("<%dI" % (len(buf) // 4), buf)) & 0xFFFFFFFF
    struct.pack_into("<I", buf, len(buf) - 4, (-total) & 0xFFFFFFFF)


def mpi(version=(17, 0, 1, 0), nvdata=0x0E010000, package=(17, 0, 3, 0), devices=((0x00E6, 0, 5),), size=0x5000,
        product=0x2221):
    """A message-interface firmware file: boot header at 0, firmware header at 0x1000 whose
    chain (relative to it) holds the device list at 0x100 and NVDATA at 0x200; word sum 0."""
    buf = bytearray(size)
    hdr = 0x1000
    struct.pack_into("<IIII", buf, 0, 0, *CURRENT)
    struct.pack_into("<I", buf, 44, hdr)
    struct.pack_into("<IIII", buf, hdr, 0, *CURRENT)
    struct.pack_into("<III", buf, hdr + 20, version_word(version), nvdata, version_word(package))
    struct.pack_into("<H", buf, hdr + 34, product)
    struct.pack_into("<II", buf, hdr + 44, size - hdr, 0x100)
    put_devices(buf, hdr + 0x100, 0x200, devices)
    put_nvdata(buf, hdr + 0x200, 0, nvdata)
    balance(buf)
    return buf


def psoc_text(silicon=0x1E8116A3, revision=2, kind=0, rows=((0, 0, bytes(range(64))), (0, 1, bytes(200)))):
    """An application text: header line, then one line per row (array, row, bytes)."""
    lines = ["QXPSOC %08X %02X %02X" % (silicon, revision, kind)]
    for array, row, data in rows:
        check = (-sum(data)) & 0xFF
        lines.append("ROW %02X %04X %s %02X" % (array, row, data.hex().upper(), check))
    return ("\r\n".join(lines) + "\r\n").encode()


def pellon(app0=None, app1=None, second_at=None, first_at=128):
    """A two-application image: flash header ("PBLP" at 16, first block at 124), each block a
    64-byte header (its size at 8; in the first the second block's offset at 12) and its text."""
    app0 = psoc_text() if app0 is None else app0
    app1 = psoc_text() if app1 is None else app1
    buf = bytearray(first_at)
    buf[16:20] = b"PBLP"
    struct.pack_into("<I", buf, 124, first_at)
    second = first_at + 64 + len(app0) if second_at is None else second_at
    block0 = bytearray(64)
    struct.pack_into("<II", block0, 8, 64 + len(app0), second)
    block1 = bytearray(64)
    struct.pack_into("<I", block1, 8, 64 + len(app1))
    return bytes(buf + block0 + app0 + block1 + app1)


def tarvik(text=None, at=64):
    text = psoc_text() if text is None else text
    buf = bytearray(at)
    buf[16:20] = b"PSOC"
    struct.pack_into("<II", buf, 8, len(text), at)
    return bytes(buf + text)


def bootloader(active=0, start_failures=0, verify_fails=False, silicon=0x1E8116A3, revision=2, kind=0):
    """The simulated PSoC: application `active` running, the other one valid too."""
    apps = [{"valid": True, "active": i == active, "rows": {"00:0000": 7}} for i in range(2)]
    return {"siliconId": silicon, "siliconRev": revision, "checkKind": kind, "apps": apps,
            "startFailures": start_failures, "verifyFails": verify_fails, "version": "0102030405060708"}


def package(images, kind=2, version=0x1100):
    """A package: header (words 0x5ABC1234 0x5ADE5678, type at 8, version at 14, count at 52),
    16-byte entries (image type, offset, size) from 56, the images, and a byte making the 8-bit sum 0."""
    head = bytearray(56 + 16 * len(images))
    struct.pack_into("<II", head, 0, 0x5ABC1234, 0x5ADE5678)
    head[8] = kind
    struct.pack_into("<H", head, 14, version)
    head[52] = len(images)
    body = b""
    for i, (image_type, data) in enumerate(images):
        struct.pack_into("<BxxxII", head, 56 + 16 * i, image_type, len(head) + len(body), len(data))
        body += bytes(data)
    out = bytearray(head + body + b"\0")
    out[-1] = (-sum(out)) & 0xFF
    return bytes(out)
