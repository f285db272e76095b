#!/usr/bin/env python3
"""Runs every benchmark of the game and prints one table: each figure with its baseline measured in
the same run, the ratio between them and the target, misses marked.

    bench/table.py [BUILD_DIR] [--json FILE] [--compare OLD.json] [--no-gl]

The benchmarks are those of bench/*.cpp (kestovar_bench, Google Benchmark). Frame figures are CPU
time (a busy machine changes it less than wall time) and are judged as ratios to the empty frame of
the same renderer in the same run, so that the figures of a loaded or slower machine still compare.
The software renderer's frames run as the game does headless; the OpenGL renderer's frames run the
same benchmarks on Mesa's software rasteriser under a private Xvfb server (skipped, with a line
that says why, where Xvfb or GL is missing). Peak memory is the largest resident set of the
headless runner over two minutes of game time from start-up (the opening logo, the title and its
demonstration) and of the test program playing a whole game on NORMAL through the title.

--json FILE writes the table as JSON; --compare OLD.json adds the figures of an earlier table (of
another build, say) and the change of each."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The frame benchmarks run again on the OpenGL renderer.
FRAME_BENCHMARKS = ["BM_EmptyFrameSoftwareRenderer", "BM_TitleFrame", "BM_FightFrameFullPools",
                    "BM_ResultsBoardFrame"]
# Peak memory of a whole game before this table judged it; later builds keep within 10 % of it.
WHOLE_GAME_PEAK_MB = 48.0


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--json", metavar="FILE", help="write the table as JSON")
    parser.add_argument("--compare", metavar="OLD.json", help="show the figures of an earlier table beside")
    parser.add_argument("--no-gl", action="store_true", help="leave out the OpenGL renderer")
    parser.add_argument("--no-server", action="store_true", help="leave out the ranking server (bench/server_bench.py)")
    parser.add_argument("--server-runs", type=int, default=500, help="queued runs of the server's throughput figure")
    parser.add_argument("--repetitions", type=int, default=3,
                        help="runs of each benchmark; the median counts (default 3)")
    parser.add_argument("--gl-repetitions", type=int, default=1,
                        help="the same for the OpenGL renderer, whose runs are slow (default 1)")
    return parser.parse_args()


def run_benchmarks(bench, build, env, repetitions, only=None, timeout=None):
    """Runs kestovar_bench and answers {name: result} with the median of the repetitions, or the
    error text of the run."""
    command = [bench, "--benchmark_format=json"]
    if repetitions > 1:
        command += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    if only:
        command.append("--benchmark_filter=^(" + "|".join(only) + ")$")
    try:
        proc = subprocess.run(command, cwd=build, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, f"no result within {timeout} s"
    if proc.returncode != 0:
        return None, f"kestovar_bench failed ({proc.returncode}): {proc.stderr.strip()[-400:]}"
    report = json.loads(proc.stdout)
    results = {}
    for b in report["benchmarks"]:
        run_name = b.get("run_name", b["name"])
        if b.get("aggregate_name", "median") != "median":
            continue
        # Known by the function's name and, for benchmarks with arguments, by name/arguments.
        results.setdefault(run_name.split("/")[0], b)
        parts = run_name.split("/")
        args = [p for p in parts[1:] if p.lstrip("-").isdigit()]
        if args:
            results["/".join([parts[0]] + args)] = b
    return (results, report["context"]), None


class XvfbServer:
    """A private X server for the OpenGL runs; `error` says why there is none."""

    def __init__(self):
        self.proc = None
        self.display = None
        self.error = None
        if not shutil.which("Xvfb"):
            self.error = "no Xvfb (Debian package xvfb)"
            return
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=(write_fd,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.error = "Xvfb did not start"
            self.close()
            return
        self.display = ":" + number

    def close(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None


def gl_frames(bench, build, env, repetitions):
    """The frame benchmarks on SDL's OpenGL renderer with Mesa's software rasteriser: ({name:
    result}, None) or (None, why they were skipped)."""
    server = XvfbServer()
    if server.error:
        return None, server.error
    try:
        # SDL takes drivers named in the environment over the program's own choice.
        gl_env = dict(env, DISPLAY=server.display, SDL_VIDEODRIVER="x11", SDL_RENDER_DRIVER="opengl",
                      LIBGL_ALWAYS_SOFTWARE="1")
        run, error = run_benchmarks(bench, build, gl_env, repetitions, FRAME_BENCHMARKS, timeout=600)
        if error:
            return None, error
        results, _ = run
        labels = {b.get("label", "") for b in results.values()}
        if labels != {"opengl"}:
            return None, f"the renderer made was {', '.join(sorted(labels)) or 'none'}, not opengl (no usable GL?)"
        return results, None
    finally:
        server.close()


def peak_memory_mb(build, env, frames, whole_game=False):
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
    if not os.path.exists(command[0]):
        return None
    child = subprocess.Popen(command, cwd=build, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    shutil.rmtree(folder, ignore_errors=True)
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return usage.ru_maxrss / 1024


def process_start_ups(build, env, runs=21):
    """Whole processes, wall time, medians of `runs` interleaved runs: the headless game running
    its first frame (the launcher switched off, as it waits for the player; windowed) and the
    minimal SDL program (a window, the same fonts, one present). None where one cannot run."""
    game = os.path.join(build, "kestovar-headless")
    minimal = os.path.join(build, "kestovar-minimal-start")
    if not (os.path.exists(game) and os.path.exists(minimal)):
        return None, None
    folder = tempfile.mkdtemp(prefix="kestovar-bench-")
    try:
        for name in os.listdir(build):
            if name.startswith("kvdata0") and name.endswith((".dat", ".m", ".mx")):
                os.symlink(os.path.join(build, name), os.path.join(folder, name))
        registry = os.path.join(folder, "registry.sqlite3")
        # In a window of the game's own size, as the baseline opens one (full screen would be the
        # dummy driver's 1024 x 768 desktop).
        for name in ("noOpeningDialog", "bWindowed"):
            subprocess.run([os.path.join(build, "kestovar-reg"), "--registry", registry, "set", name, "REG_DWORD", "1"],
                           env=env, stdout=subprocess.DEVNULL, check=False)
        commands = {"game": [game, "--dir", folder, "--frames", "1", "--registry", registry],
                    "minimal": [minimal]}
        times = {key: [] for key in commands}
        for _ in range(runs):
            for key, command in commands.items():
                start = time.perf_counter()
                done = subprocess.run(command, cwd=build, env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
                if done.returncode != 0:
                    return None, None
                times[key].append(1000 * (time.perf_counter() - start))
        median = lambda xs: sorted(xs)[len(xs) // 2]
        return median(times["game"]), median(times["minimal"])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Table:
    """Rows of (key, figure, value, unit, baseline text, ratio, target); a target is ("<=", x) or
    (">=", x) on the ratio, or on the value itself when the row has no baseline."""

    def __init__(self):
        self.rows = []
        self.notes = []

    def add(self, key, name, value, unit, baseline=None, baseline_value=None, target=None):
        ratio = None
        if value is not None and baseline_value:
            ratio = value / baseline_value
        judged = ratio if baseline is not None else value
        met = None
        if target is not None and judged is not None:
            op, limit = target
            met = judged <= limit if op == "<=" else judged >= limit
        self.rows.append(dict(key=key, name=name, value=value, unit=unit, baseline=baseline, ratio=ratio,
                              target=None if target is None else f"{target[0]} {target[1]:g}" +
                              ("" if baseline is not None else f" {unit}"),
                              met=met))

    def note(self, text):
        self.notes.append(text)

    def print(self, old=None):
        def fmt(value, unit):
            if value is None:
                return "n/a"
            text = f"{value:.3g}" if abs(value) < 100 else f"{value:.0f}"
            return f"{text} {unit}"

        headers = ["Figure", "Value", "Baseline", "Ratio", "Target", ""]
        if old is not None:
            headers += ["Before", "Change"]
        lines = []
        for r in self.rows:
            mark = "" if r["met"] is None else ("ok" if r["met"] else "MISS")
            cells = [r["name"], fmt(r["value"], r["unit"]), r["baseline"] or "", "" if r["ratio"] is None else
                     f"{r['ratio']:.2f}x", r["target"] or "", mark]
            if old is not None:
                before = old.get(r["key"])
                change = ""
                if before and before.get("value") and r["value"] is not None:
                    change = f"{100 * (r['value'] / before['value'] - 1):+.0f} %"
                cells += [fmt(before.get("value"), before.get("unit", r["unit"])) if before else "", change]
            lines.append(cells)
        widths = [max(len(h), *(len(c[i]) for c in lines)) for i, h in enumerate(headers)]
        print("| " + " | ".join(h.ljust(w) for h, w in zip(headers, widths)) + " |")
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for cells in lines:
            print("| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |")
        for text in self.notes:
            print(text)
        misses = [r["name"] for r in self.rows if r["met"] is False]
        print(f"\n{len(misses)} of {sum(r['met'] is not None for r in self.rows)} targets missed"
              + (": " + "; ".join(misses) if misses else ""))

    def as_json(self, context):
        return {"context": context, "figures": {r["key"]: r for r in self.rows}, "notes": self.notes}


def value_of(results, name, field="cpu_time", scale=1.0):
    b = results.get(name) if results else None
    if b is None or b.get("error_occurred") or field not in b:
        return None
    return b[field] * scale


def ms(results, name, field="cpu_time"):
    """A time figure in milliseconds whatever unit its benchmark reports in."""
    b = results.get(name) if results else None
    if b is None:
        return None
    per_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return value_of(results, name, field, per_ms)


def frame_rows(table, results, prefix, label, targets):
    empty = ms(results, "BM_EmptyFrameSoftwareRenderer")
    table.add(f"{prefix}.empty", f"{label}: empty frame (begin, clear, present)", empty, "ms")
    for key, bench, name in [("title", "BM_TitleFrame", "title menu"),
                             ("fight", "BM_FightFrameFullPools", "fight, every pool full"),
                             ("results", "BM_ResultsBoardFrame", "results board")]:
        target = targets.get(key)
        table.add(f"{prefix}.{key}", f"{label}: {name}", ms(results, bench), "ms", "empty frame", empty,
                  None if target is None else ("<=", target))


def title_cpu_share_under_xvfb(build, seconds=10, render_driver=None):
    """Per cent of a core the real program uses on its title in a window under Xvfb."""
    if not shutil.which("Xvfb") or not os.path.exists(os.path.join(build, "kestovar")):
        return None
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
            return None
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


def pacing_rows(table, results, build):
    """Frame pacing on simulated displays (the pacing test's figures), the CPU use of the real
    program on its title under Xvfb against the title frames' own cost at the timer's rate, and how
    late the loop wakes for a frame."""
    for args, label in (("6000/1", "60 Hz, vsync"), ("5994/1", "59.94 Hz, vsync"), ("7500/1", "75 Hz, vsync"),
                        ("14400/1", "144 Hz, vsync"), ("6000/0", "present never waits")):
        name = f"BM_PacingSimulatedDisplay/{args}"
        key = "pacing." + args.replace("/", "_")
        table.add(key + ".fps", f"Pacing, 6,000 frames, {label}: game frames a second",
                  value_of(results, name, "game_fps"), "frames/s")
        table.add(key + ".twice", f"Pacing, 6,000 frames, {label}: frames shown twice",
                  value_of(results, name, "shown_twice"), "frames",
                  target=("<=", 0) if "vsync" in label and label.startswith(("60 ", "59")) else None)
        table.add(key + ".never", f"Pacing, 6,000 frames, {label}: frames never shown",
                  value_of(results, name, "never_shown"), "frames",
                  target=("<=", 0) if "vsync" in label else None)
    # The frame benchmark draws with SDL's software renderer: the real program's share is measured
    # with it too (under Xvfb the default renderer is OpenGL on llvmpipe, whose threads cost more).
    title_ms = ms(results, "BM_TitleFrame")
    own = None if title_ms is None else title_ms * (1000 / 17) / 10
    measured = title_cpu_share_under_xvfb(build, render_driver="software")
    table.add("pacing.cpu.own", "Title frames' own cost at the 17 ms timer's rate", own, "% of a core")
    table.add("pacing.cpu.xvfb", "CPU use of the game on its title under Xvfb (10 s, software renderer)",
              measured, "% of a core")
    table.add("pacing.cpu.excess", "  above the frames' own cost", None if measured is None or own is None
              else measured - own, "points of a core", target=("<=", 5))
    table.add("pacing.cpu.xvfb.default", "CPU use of the game on its title under Xvfb (10 s, default renderer)",
              title_cpu_share_under_xvfb(build), "% of a core")
    table.add("pacing.late.median", "Lateness of frames woken from sleep, median",
              value_of(results, "BM_WakeLateness", "median_us"), "µs")
    table.add("pacing.late.p99", "Lateness of frames woken from sleep, 99th percentile",
              value_of(results, "BM_WakeLateness", "p99_us"), "µs")


def replay_rows(table, results):
    """A whole game's replay played headless (each stage's file from start-up, as kestovar-headless
    --replay does) against real time; the file of a 60-second battle."""
    table.add("replay.speed.wall", "Whole-game replay played headless (wall)",
              value_of(results, "BM_WholeGameReplayHeadless", "x_realtime"), "x real time", target=(">=", 50))
    table.add("replay.speed.cpu", "Whole-game replay played headless (CPU)",
              value_of(results, "BM_WholeGameReplayHeadless", "x_realtime_cpu"), "x real time", target=(">=", 50))
    table.add("replay.size", "Replay file of a 60-second battle",
              value_of(results, "BM_SixtySecondBattleReplaySize", "bytes"), "bytes", target=("<=", 4095))


def server_rows(table, build, runs):
    """bench/server_bench.py's figures: board reads, verification throughput, submission latency."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import server_bench
    try:
        figures = server_bench.measure(build, runs)
    except (subprocess.CalledProcessError, OSError, SystemExit) as e:
        table.note(f"Ranking server: skipped: {e}")
        return
    for key, label, value, unit, base_label, base, target in server_bench.rows(figures):
        if base is None:
            table.add(key, label, value, unit, target=target)
        else:
            table.add(key, label, value, unit, base_label, base, target)


def main():
    args = parse_args()
    build = os.path.abspath(args.build)
    bench = os.path.join(build, "kestovar_bench")
    if not os.path.exists(bench):
        sys.exit(f"no {bench}: build first (cmake --build {build} --target kestovar_bench kestovar-headless"
                 " test_whole)")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    for name in ("SDL_RENDER_DRIVER", "DISPLAY"):
        env.pop(name, None)

    print("running the benchmarks (a few minutes)...", file=sys.stderr)
    run, error = run_benchmarks(bench, build, env, args.repetitions)
    if error:
        sys.exit(error)
    results, context = run
    table = Table()

    frame_rows(table, results, "software", "Frame CPU time, software renderer",
               {"title": 2.5, "fight": 3.0, "results": 2.0})
    table.add("software.sprites", "Sprites of a full battle: draw and present (software)",
              ms(results, "BM_BattleSpritesFrameWithPresent"), "ms", "empty frame",
              ms(results, "BM_EmptyFrameSoftwareRenderer"))
    table.add("logic.fight", "Game logic of a full fight frame (no drawing)", ms(results, "BM_FightLogicFullPools"),
              "ms", target=("<=", 0.1))

    if args.no_gl:
        table.note("OpenGL renderer: left out (--no-gl)")
    else:
        print("the frames again on the OpenGL renderer under Xvfb...", file=sys.stderr)
        gl, why = gl_frames(bench, build, env, args.gl_repetitions)
        if gl is None:
            table.note(f"OpenGL renderer (Mesa software rasteriser, Xvfb): skipped: {why}")
        else:
            frame_rows(table, gl, "opengl", "Frame CPU time, OpenGL renderer (Mesa, Xvfb)", {})

    table.add("load.playset", "Loading the play set (stage 1)", ms(results, "BM_LoadPlaySet"), "ms",
              "decoding its images from memory", ms(results, "BM_DecodePlaySetFromMemory"), ("<=", 1.2))
    game_ms, minimal_ms = process_start_ups(build, env)
    table.add("startup", "Start-up to first frame, whole process (wall)", game_ms, "ms", "minimal SDL program",
              minimal_ms, ("<=", 1.5))
    table.add("startup.inprocess", "Start-up to first frame, in the process (wall)",
              ms(results, "BM_StartUpToFirstFrame", "real_time"), "ms")
    # Both as multiples of real time: a ratio above 1 means our reader is the faster.
    table.add("ogg.reader", "Ogg decoding, our reader (60 s track)",
              value_of(results, "OggReaderDecodesTrack", "x_realtime"), "x real time", "oggdec, same track",
              value_of(results, "OggdecToolDecodesTrack", "x_realtime"), (">=", 0.95))
    table.add("mixer", "Mixing 48 effects and music",
              value_of(results, "MixerOneSecondOf48EffectsAndMusic", "core_share_%"), "% of a core")
    table.add("music.thread", "Music service thread", value_of(results, "ServiceThreadShareOfACore", "core_share_%"),
              "% of a core")

    replay_rows(table, results)
    print("measuring pacing and CPU use under Xvfb...", file=sys.stderr)
    pacing_rows(table, results, build)

    print("measuring peak memory...", file=sys.stderr)
    table.add("memory.title", "Peak memory: start-up, title, demonstration (2 min)",
              peak_memory_mb(build, env, 7200), "MB")
    table.add("memory.game", "Peak memory: a whole game won on NORMAL (test program)",
              peak_memory_mb(build, env, 0, whole_game=True), "MB", f"{WHOLE_GAME_PEAK_MB:g} MB before",
              WHOLE_GAME_PEAK_MB, ("<=", 1.1))

    if args.no_server:
        table.note("Ranking server: left out (--no-server)")
    else:
        print("the ranking server on loopback (a throwaway PostgreSQL cluster)...", file=sys.stderr)
        server_rows(table, build, args.server_runs)

    old = None
    if args.compare:
        with open(args.compare, encoding="utf-8") as f:
            old = json.load(f)["figures"]
    table.print(old)
    print(f"\n{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
          f"load average {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}; "
          f"medians of {args.repetitions} runs ({args.gl_repetitions} on OpenGL)")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(table.as_json(context), f, indent=1, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
