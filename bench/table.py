#!/usr/bin/env python3
"""Runs every benchmark of the game once and prints one table of figures.

    bench/table.py [BUILD_DIR]        (default: build)

The benchmarks are those of bench/*.cpp (kestovar_bench, Google Benchmark); peak memory is the
largest resident set of the headless runner over two minutes of game time from start-up (the
opening logo, the title and its demonstration) and of the test program playing a whole game on
NORMAL through the title (tests/whole). Frame figures are CPU time, which a busy machine
changes less than wall time; start-up is wall time."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
bench = os.path.join(build, "kestovar_bench")
if not os.path.exists(bench):
    sys.exit(f"no {bench}: build first (cmake --build {build} --target kestovar_bench kestovar-headless)")

env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
print("running the benchmarks (about a minute)...", file=sys.stderr)
proc = subprocess.run([bench, "--benchmark_format=json"], cwd=build, env=env, capture_output=True, text=True)
if proc.returncode != 0:
    sys.exit(f"kestovar_bench failed ({proc.returncode}):\n{proc.stderr}")
results = {b["name"].split("/")[0]: b for b in json.loads(proc.stdout)["benchmarks"]}


def figure(name, field="cpu_time", unit=None):
    b = results.get(name)
    if b is None or b.get("error_occurred"):
        return "n/a"
    value = b[field]
    if unit is None:
        unit = b["time_unit"].replace("us", "µs")
    return f"{value:.3g} {unit}" if value < 100 else f"{value:.0f} {unit}"


def peak_memory_mb(frames, whole_game=False):
    """The largest resident set of the headless runner over a run from start-up, or of the test
    program that plays a whole game through the title with its pilot."""
    folder = tempfile.mkdtemp(prefix="kestovar-bench-")
    for name in os.listdir(build):
        if name.startswith("kvdata0") and name.endswith((".dat", ".m", ".mx")):
            os.symlink(os.path.join(build, name), os.path.join(folder, name))
    command = [os.path.join(build, "kestovar-headless"), "--dir", folder, "--frames", str(frames),
               "--registry", os.path.join(folder, "registry.sqlite3")]
    if whole_game:
        command = [os.path.join(build, "test_whole"), "--gtest_filter=*FullGame*Normal"]
    child = subprocess.Popen(command, cwd=build, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    shutil.rmtree(folder, ignore_errors=True)
    if child.returncode != 0:
        return "n/a"
    peak = usage.ru_maxrss
    return f"{peak / 1024:.0f} MB"


# --- Frame pacing, CPU use and wake-up lateness (display and vsync) -----------------------------
def pacing_rows():
    """The pacing test's figures on simulated displays, the CPU use of the real program on its
    title under Xvfb against the title frames' own cost, and how late sleeps end."""
    raw = json.loads(proc.stdout)["benchmarks"]

    def run_named(name):
        return next((b for b in raw if b["name"].startswith(name) and not b.get("error_occurred")), None)

    rows = []
    for args, label in (("6000/1", "60 Hz, vsync"), ("5994/1", "59.94 Hz, vsync"), ("7500/1", "75 Hz, vsync"),
                        ("14400/1", "144 Hz, vsync"), ("6000/0", "present never waits")):
        b = run_named(f"BM_PacingSimulatedDisplay/{args}/")
        value = "n/a" if b is None else (f"{b['game_fps']:.2f} frames/s, {b['shown_twice']:.0f} shown twice, "
                                         f"{b['never_shown']:.0f} never shown")
        rows.append((f"Pacing, 6,000 frames: {label}", value))
    title = run_named("BM_TitleFrame")
    own = None if title is None else title["cpu_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[title["time_unit"]] * (1000 / 17) * 100
    # The frame benchmark draws with SDL's software renderer: the comparison uses it too. Under
    # Xvfb the default renderer is OpenGL on llvmpipe, whose drawing threads cost more.
    measured = title_cpu_share_under_xvfb(render_driver="software")
    default = title_cpu_share_under_xvfb()
    rows.append(("CPU use of the game on its title under Xvfb (10 s, software renderer)",
                 measured if isinstance(measured, str) else f"{measured:.1f} % of a core"))
    rows.append(("CPU use of the game on its title under Xvfb (10 s, default renderer)",
                 default if isinstance(default, str) else f"{default:.1f} % of a core"))
    rows.append(("Title frames' own cost at 58.8 frames/s", "n/a" if own is None else f"{own:.1f} % of a core"))
    if own is not None and not isinstance(measured, str):
        rows.append(("Difference (goal: within 5 points)", f"{measured - own:+.1f} points"))
    late = run_named("BM_WakeLateness")
    rows.append(("Wake-up lateness for a frame, median / 99th percentile",
                 "n/a" if late is None else f"{late['median_us']:.0f} µs / {late['p99_us']:.0f} µs"))
    return rows


def title_cpu_share_under_xvfb(seconds=10, render_driver=None):
    """Per cent of a core the real program uses on its title in a window under Xvfb."""
    if not shutil.which("Xvfb") or not os.path.exists(os.path.join(build, "kestovar")):
        return "n/a (needs Xvfb)"
    folder = tempfile.mkdtemp(prefix="kestovar-bench-xvfb-")
    shutil.copy(os.path.join(build, "kestovar"), folder)
    for name in os.listdir(build):
        if name.startswith("kvdata0") and name.endswith((".dat", ".m", ".mx")):
            os.symlink(os.path.join(build, name), os.path.join(folder, name))
    registry = os.path.join(folder, "registry.sqlite3")
    for name, value in (("noOpeningDialog", 1), ("bWindowed", 1), ("demowait", 120)):
        subprocess.run([os.path.join(build, "kestovar-reg"), "--registry", registry, "set", name, "REG_DWORD",
                        str(value)], check=True, capture_output=True)
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    number = number.decode().strip()
    game = subprocess.Popen([os.path.join(folder, "kestovar")], cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL,
                            env=dict(os.environ, DISPLAY=":" + number, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                                     KESTOVAR_REGISTRY=registry, XDG_RUNTIME_DIR=folder,
                                     **({"SDL_RENDER_DRIVER": render_driver} if render_driver else {})))

    def cpu_seconds():
        with open(f"/proc/{game.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    try:
        time.sleep(8)  # start-up and the opening logo
        if game.poll() is not None:
            return "n/a (the game ended)"
        start_cpu, start = cpu_seconds(), time.time()
        time.sleep(seconds)
        share = (cpu_seconds() - start_cpu) / (time.time() - start) * 100
    finally:
        game.kill()
        game.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return share
# ------------------------------------------------------------------------------------------------


rows = [
    ("Frame CPU time: title menu", figure("BM_TitleFrame")),
    ("Frame CPU time: fight, every pool full", figure("BM_FightFrameFullPools")),
    ("Frame CPU time: results board", figure("BM_ResultsBoardFrame")),
    ("Frame CPU time: empty frame (begin, clear, present)", figure("BM_EmptyFrameSoftwareRenderer")),
    ("Sprites of a full battle: draw and present", figure("BM_BattleSpritesFrameWithPresent")),
    ("Loading the play set (stage 1)", figure("BM_LoadPlaySet")),
    ("Ogg decoding, our reader (60 s track)", figure("OggReaderDecodesTrack", "x_realtime", "x real time")),
    ("Ogg decoding, oggdec (same track)", figure("OggdecToolDecodesTrack", "x_realtime", "x real time")),
    ("Mixing 48 effects and music", figure("MixerOneSecondOf48EffectsAndMusic", "core_share_%", "% of a core")),
    ("Music service thread", figure("ServiceThreadShareOfACore", "core_share_%", "% of a core")),
    ("Start-up to first frame (wall)", figure("BM_StartUpToFirstFrame", "real_time")),
    ("Peak memory: start-up, title, demonstration (2 min)", peak_memory_mb(7200)),
    ("Peak memory: a whole game won on NORMAL (test program)", peak_memory_mb(0, whole_game=True)),
]


def replay_rows():
    """Replays (bench/replay_bench.cpp): a whole game's replay played headless (each stage's file
    from start-up, as kestovar-headless --replay does) against real time, by the wall clock and by
    processor time; the file of a 60-second battle."""
    return [
        ("Whole-game replay played headless (wall)", figure("BM_WholeGameReplayHeadless", "x_realtime", "x real time")),
        ("Whole-game replay played headless (CPU)",
         figure("BM_WholeGameReplayHeadless", "x_realtime_cpu", "x real time")),
        ("Replay file of a 60-second battle", figure("BM_SixtySecondBattleReplaySize", "bytes", "bytes")),
        ("  its battle's length", figure("BM_SixtySecondBattleReplaySize", "battle_seconds", "s")),
    ]


rows += replay_rows()
rows += pacing_rows()
width = max(len(r[0]) for r in rows)
print(f"| {'Figure':<{width}} | Value |")
print(f"|{'-' * (width + 2)}|-------|")
for name, value in rows:
    print(f"| {name:<{width}} | {value} |")
context = json.loads(proc.stdout)["context"]
print(f"\n{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
      f"load average {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}")
