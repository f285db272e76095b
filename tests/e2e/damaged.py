"""Helpers for runs on damaged input: data files cut short or garbled, and runs as a user without
the right to write where the test says (root passes every permission check, so a test run as root
runs the game as the unprivileged user "nobody" for those cases)."""
import os
import pwd
import shutil
import subprocess
import tempfile

from headless import BUILD, DATA_FILES, Run


def pack_directory(pack):
    """Name -> (size, offset) of every entry, as kvpack lists them."""
    listing = subprocess.run([os.path.join(BUILD, "kvpack"), "list", pack], capture_output=True, text=True,
                             check=True).stdout
    entries = {}
    for line in listing.splitlines():
        name, size, offset = line.split()
        entries[name] = (int(size), int(offset))
    return entries


def own_copy(run, name):
    """Replaces the link to a data file by a private copy that the test may damage."""
    path = run.path(name)
    if os.path.islink(path):
        target = os.path.realpath(path)
        os.remove(path)
        shutil.copyfile(target, path)
    return path


def truncate(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


def overwrite(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def garbage(length, seed=1):
    """Repeatable noise (a plain LCG, so runs compare byte for byte)."""
    out = bytearray()
    state = seed
    for _ in range(length):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(state >> 16 & 0xFF)
    return bytes(out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class UnprivilegedRun(Run):
    """A run whose game process has no rights beyond those the folders give it. The registry sits
    and the runner's own files each in a folder of their own, so that the program folder and the
    registry's folder can be made unwritable."""

    def __init__(self):
        super().__init__()
        self.side = tempfile.mkdtemp(prefix="kestovar-e2e-side-")
        self.registry = os.path.join(self.side, "registry.sqlite3")
        self.out = tempfile.mkdtemp(prefix="kestovar-e2e-out-")
        self.state_path = os.path.join(self.out, "state.json")
        self.as_root = os.geteuid() == 0
        if self.as_root:
            nobody = pwd.getpwnam("nobody")
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            for folder in (self.folder, self.side, self.out):
                os.chown(folder, self.uid, self.gid)
                os.chmod(folder, 0o755)

    def give(self, path):
        """Makes a file the game's own (when the test runs as root)."""
        if self.as_root:
            os.chown(path, self.uid, self.gid)

    def run(self, frames=None, script=None, args=(), timeout=600):
        import json
        cmd = [os.path.join(BUILD, "kestovar-headless"), "--dir", self.folder, "--registry", self.registry,
               "--state", self.state_path]
        if frames is not None:
            cmd += ["--frames", str(frames)]
        if script is not None:
            script_path = os.path.join(self.out, "input.txt")
            with open(script_path, "w") as f:
                f.write(script)
            cmd += ["--input", script_path]
        if args:
            cmd += ["--", *args]
        if self.as_root:
            cmd = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", *cmd]
        proc = subprocess.run(cmd, capture_output=True, timeout=timeout, check=False)
        self.returncode = proc.returncode
        self.stderr = proc.stderr.decode("utf-8", "replace")
        with open(self.state_path) as f:
            self.state = json.load(f)
        return self.state

    def close(self):
        for folder in (self.folder, self.side):
            os.chmod(folder, 0o755)
        shutil.rmtree(self.side, ignore_errors=True)
        shutil.rmtree(self.out, ignore_errors=True)
        super().close()


__all__ = ["BUILD", "DATA_FILES", "Run", "UnprivilegedRun", "garbage", "own_copy", "overwrite", "pack_directory",
           "read", "truncate"]
