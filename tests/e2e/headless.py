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


class Run:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kestovar-e2e-")
        for name in DATA_FILES:
            src = os.path.join(BUILD, name)
            if os.path.exists(src):
                os.symlink(src, os.path.join(self.folder, name))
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
