"""Runs kestovar-headless in a fresh program folder and reads back what it left."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
DATA_FILES = ["kvdata01_trial.dat", "kvdata02.dat"] + [
    f"kvdata0{n}.{ext}" for n in range(3, 7) for ext in ("m", "mx")]


def write_stand_in_picture_pack(folder, sizes=None):
    """For a build without the picture content: every picture of the game's table as a plain
    rectangle (names from the table in the source, packed with the build's kvpack), of the
    given sizes by name or 16 x 16."""
    import re
    import struct
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "graphics",
                          "picture_ids.h")
    with open(source) as f:
        names = re.findall(r"X\((PI[CXY]_\w+)\)", f.read())
    if sizes is None:
        sizes = {"PIC_LOADING_BACK": (640, 480), "PIC_LOADING_TALBRENLOGO_COLOR": (210, 62),
                 "PIC_CHANGEVIEW_BLACK": (32, 32), "PIC_CHANGEVIEW_GREEN": (32, 32),
                 "PIC_CHANGEVIEW_WHITE": (32, 32)}
    pictures = os.path.join(folder, "stand-in-pictures")
    os.makedirs(pictures)
    for number, name in enumerate(names):
        width, height = sizes.get(name, (16, 16))
        rgb = (number * 0x9E3779B1 >> 8) & 0xFFFFFF
        row = bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16]) * width
        row += b"\0" * (-len(row) % 4)
        data = row * height
        header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
        with open(os.path.join(pictures, name + ".bmp"), "wb") as f:
            f.write(header + info + data)
    pack = os.path.join(folder, DATA_FILES[0])
    if os.path.lexists(pack):
        os.remove(pack)
    subprocess.run([os.path.join(BUILD, "kvpack"), "create", pack, "--dir", pictures],
                   check=True, capture_output=True)
    shutil.rmtree(pictures)


class Run:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kestovar-e2e-")
        for name in DATA_FILES:
            src = os.path.join(BUILD, name)
            if os.path.exists(src):
                os.symlink(src, os.path.join(self.folder, name))
        if not os.path.exists(os.path.join(self.folder, DATA_FILES[0])):
            write_stand_in_picture_pack(self.folder)
        self.registry = os.path.join(self.folder, "registry.sqlite3")

    def path(self, name):
        return os.path.join(self.folder, name)

    def reg(self, *args):
        return subprocess.run([os.path.join(BUILD, "kestovar-reg"), "--registry", self.registry, *args],
                              capture_output=True, text=True, check=False)

    def run(self, frames=None, script=None, shots=(), args=(), extra=(), audio=None, timeout=600):
        cmd = [os.path.join(BUILD, "kestovar-headless"), "--dir", self.folder, "--registry", self.registry,
               "--state", self.path("state.json"), *extra]
        if frames is not None:
            cmd += ["--frames", str(frames)]
        if script is not None:
            with open(self.path("input.txt"), "w") as f:
                f.write(script)
            cmd += ["--input", self.path("input.txt")]
        for frame, name in shots:
            cmd += ["--shot", f"{frame}:{self.path(name)}"]
        if audio:
            cmd += ["--audio", self.path(audio)]
        if args:
            cmd += ["--", *args]
        proc = subprocess.run(cmd, capture_output=True, timeout=timeout, check=False)
        self.returncode = proc.returncode
        self.stderr = proc.stderr.decode("utf-8", "replace")
        with open(self.path("state.json")) as f:
            self.state = json.load(f)
        return self.state

    def log(self):
        try:
            with open(self.path("kestovarTrial.log"), "rb") as f:
                return f.read().decode("cp932")
        except FileNotFoundError:
            return ""

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)
