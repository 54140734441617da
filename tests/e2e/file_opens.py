"""Counts the opens of one file while a run lasts. inotify reports every open of the watched file,
also of a FIFO or a device node, without acting on the file itself; a link is watched as the file
it names."""
import ctypes
import os
import struct

IN_CLOSE = 0x08 | 0x10
IN_OPEN = 0x20
_EVENT = struct.Struct("iIII")
_libc = ctypes.CDLL(None, use_errno=True)


class OpenWatch:
    def __init__(self, path):
        self.fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        # The closes are watched too: the kernel folds an event into an identical one still unread,
        # and an open followed by a close is never folded into the next open.
        if _libc.inotify_add_watch(self.fd, os.fsencode(path), IN_OPEN | IN_CLOSE) < 0:
            errno = ctypes.get_errno()
            os.close(self.fd)
            raise OSError(errno, "inotify_add_watch", path)
        self.count = 0

    def opens(self):
        """The opens seen since the watch began."""
        while True:
            try:
                data = os.read(self.fd, 4096)
            except BlockingIOError:
                return self.count
            at = 0
            while at < len(data):
                _, mask, _, length = _EVENT.unpack_from(data, at)
                if mask & IN_OPEN:
                    self.count += 1
                at += _EVENT.size + length

    def close(self):
        os.close(self.fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
