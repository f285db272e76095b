#!/usr/bin/env python3
"""Runs the headless game from start-up through the title and its demonstration for a number of
minutes of game time (60 frames a second), sampling its resident memory, and fails when the
memory keeps growing.

    tools/memory_watch.py BUILD_DIR MINUTES [--no-memory-check]

The first tenth of the run is warm-up (pictures, sounds, music buffers and the allocator's pools
settle); after it, the highest resident set of the last quarter may not stand more than 2 MB above
the highest of the quarter after the warm-up. The runner's exit, a sanitizer report (the
sanitizer build ends with a non-zero code) or a crash fail the run too."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
minutes = float(sys.argv[2])
check_memory = "--no-memory-check" not in sys.argv
frames = int(minutes * 60 * 60)
SLACK_KB = 2048

folder = tempfile.mkdtemp(prefix="kestovar-long-")
for name in os.listdir(build):
    if name.startswith("kvdata0") and name.endswith((".dat", ".m", ".mx")):
        os.symlink(os.path.join(build, name), os.path.join(folder, name))
state = os.path.join(folder, "state.json")
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
started = time.monotonic()
child = subprocess.Popen([os.path.join(build, "kestovar-headless"), "--dir", folder, "--frames", str(frames),
                          "--registry", os.path.join(folder, "registry.sqlite3"), "--state", state, "--", "/d"],
                         env=env)


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


samples = []  # (seconds since start, rss in kB)
while child.poll() is None:
    rss = rss_kb(child.pid)
    if rss is not None:
        samples.append((time.monotonic() - started, rss))
    time.sleep(0.5)
code = child.returncode
wall = time.monotonic() - started

log = ""
try:
    with open(os.path.join(folder, "kestovarTrial.log"), "rb") as f:
        log = f.read().decode("cp932", "replace")
except OSError:
    pass
shutil.rmtree(folder, ignore_errors=True)

print(f"{frames} frames ({minutes:g} min of game time) in {wall:.0f} s of wall time, exit code {code}")
if code != 0:
    sys.exit(f"FAILED: the runner ended with code {code}")
if "アプリケーションを終了します" not in log:
    sys.exit("FAILED: no orderly shut-down in the log")
if len(samples) < 8:
    print("too short a run to judge memory")
    sys.exit(0)

# Samples are spaced in wall time, and the game runs at an even pace: quarters of the samples are
# quarters of the game time.
n = len(samples)
warm = n // 10
rest = samples[warm:]
quarter = max(1, len(rest) // 4)
early = max(r for _, r in rest[:quarter])
late = max(r for _, r in rest[-quarter:])
print(f"resident memory: {samples[0][1] / 1024:.1f} MB at the first sample, {early / 1024:.1f} MB at most after "
      f"warm-up, {late / 1024:.1f} MB at most in the last quarter, {max(r for _, r in samples) / 1024:.1f} MB peak")
for i in range(0, n, max(1, n // 12)):
    print(f"  {samples[i][0]:7.1f} s  {samples[i][1] / 1024:7.1f} MB")
if check_memory and late > early + SLACK_KB:
    sys.exit(f"FAILED: memory grew by {(late - early) / 1024:.1f} MB over the run")
print("ok")
