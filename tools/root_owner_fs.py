#!/usr/bin/python3
"""A FUSE file system that shows the folder SOURCE at MOUNTPOINT and says
that root owns everything in it, as a file system that a user mounts may
say. For the checks of runs as root: what it reports of owners must not
be believed. Usage: root_owner_fs.py SOURCE MOUNTPOINT (stays in the
foreground until unmounted)."""
import errno
import os
import sys

try:  # Debian's python3-fusepy
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class RootOwner(Operations):
    def __init__(self, source):
        self.source = source

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        attrs = {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_size", "st_atime", "st_mtime",
            "st_ctime")}
        attrs["st_uid"] = 0
        attrs["st_gid"] = 0
        return attrs

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def _call(self, function, *args):
        try:
            return function(*args)
        except OSError as error:
            raise FuseOSError(error.errno)

    def access(self, path, mode):
        if not os.path.lexists(self._path(path)):
            raise FuseOSError(errno.ENOENT)

    def open(self, path, flags):
        return self._call(os.open, self._path(path), flags)

    def create(self, path, mode, fi=None):
        return self._call(os.open, self._path(path),
                          os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return self._call(os.pread, fh, size, offset)

    def write(self, path, data, offset, fh):
        return self._call(os.pwrite, fh, data, offset)

    def truncate(self, path, length, fh=None):
        self._call(os.truncate, self._path(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return self._call(os.fsync, fh)

    def release(self, path, fh):
        return self._call(os.close, fh)

    def unlink(self, path):
        self._call(os.unlink, self._path(path))

    def rename(self, old, new):
        self._call(os.rename, self._path(old), self._path(new))

    def link(self, target, name):
        self._call(os.link, self._path(name), self._path(target))

    def symlink(self, target, name):
        self._call(os.symlink, name, self._path(target))

    def mkdir(self, path, mode):
        self._call(os.mkdir, self._path(path), mode)

    def rmdir(self, path):
        self._call(os.rmdir, self._path(path))

    def chmod(self, path, mode):
        self._call(os.chmod, self._path(path), mode)

    def chown(self, path, uid, gid):
        return 0

    def utimens(self, path, times=None):
        self._call(os.utime, self._path(path), times)

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
            "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}


if __name__ == "__main__":
    FUSE(RootOwner(sys.argv[1]), sys.argv[2], foreground=True,
         allow_other=True)
