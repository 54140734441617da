"""Builders of firmware image files for the image tests: component headers, flash images."""
import struct

HEADER = 1084
VERSION_AT = 64
KEYS_AT = 512


def header(code, length, version="", keys=(), family=b"QX30", version_at=VERSION_AT, keys_at=KEYS_AT):
    """One 1,084-byte component header; `keys` are KEY=VALUE texts of its key=value block."""
    h = bytearray(HEADER)
    h[0:4] = family if isinstance(family, bytes) else struct.pack("<I", family)
    name = code.encode() if isinstance(code, str) else code
    h[16:16 + len(name)] = name[:8]
    struct.pack_into("<III", h, 24, length, version_at, 0)
    struct.pack_into("<I", h, 40, keys_at)
    if version_at + len(version) + 1 <= HEADER:
        v = version.encode()
        h[version_at:version_at + len(v)] = v
    if keys_at + 4 <= HEADER:
        text = b"".join(k.encode() + b"\0" for k in keys)
        struct.pack_into("<I", h, keys_at, len(text))
        h[keys_at + 4:keys_at + 4 + len(text)] = text[:HEADER - keys_at - 4]
    return bytes(h)


def component(code, length, version="", keys=(), family=b"QX30", body=b""):
    """A component of `length` bytes: its header, then `body`, then zero bytes."""
    data = header(code, length, version, keys, family) + body
    return data + bytes(max(0, length - len(data)))


def image(*components, size=None):
    """The components one after the other, padded with zero bytes to `size`."""
    data = b"".join(components)
    if size is not None:
        data = data[:size] + bytes(max(0, size - len(data)))
    return data
