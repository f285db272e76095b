#!/usr/bin/env python3
"""The ranking server's figures, on loopback with a throwaway PostgreSQL cluster it starts and
stops itself (tools/pg_cluster.sh), bounded in time:

- board reads with 64 concurrent connections (wrk, 10 s): requests a second and the 99th
  percentile latency, with the board cache (the default) and without it;
- verification throughput: N queued runs (default 500, each stage 1 won on NORMAL) verified by one
  server with two workers, against plain `kestovar-headless --replay` of the same files one after
  another, per core used (wall time over two workers), and per CPU second (the server's own CPU
  time and its playbacks' against the plain runs'; steadier on a shared machine);
- time from submission to verified with the server idle (median of 20).

    bench/server_bench.py [BUILD_DIR] [--runs N] [--json FILE]

bench/table.py runs it too (its rows "server.*")."""
import argparse
import json
import os
import re
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
PG_CLUSTER = os.path.join(SOURCE, "tools", "pg_cluster.sh")


def mend(data):
    data = bytearray(data)
    data[72:76] = b"\0\0\0\0"
    data[72:76] = struct.pack("<I", zlib.crc32(bytes(data)) & 0xFFFFFFFF)
    return bytes(data)


def variant(won, n):
    """A run of its own that plays as the recorded one: another blink counter and background
    scroll at the start (neither changes the battle)."""
    data = bytearray(won)
    struct.pack_into("<i", data, 48, n % 304)
    struct.pack_into("<h", data, 44, n // 304)
    return mend(data)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, token=None):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=body, method=method)
    if token:
        req.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


class Server:
    def __init__(self, build, database, game, *extra):
        self.port = free_port()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [os.path.join(build, "kestovar-server"), "--listen", f"127.0.0.1:{self.port}", "--database", database,
             "--game-dir", game, "--limit-requests", "0", "--limit-runs", "0", "--limit-players", "0", *extra],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 60
        while time.time() < deadline:
            try:
                if request(self.port, "GET", "/healthz")[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.05)
        raise SystemExit("the server did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=120)


def psql(database, sql):
    return subprocess.run(["psql", "-X", "-At", "-d", database, "-c", sql], check=True, capture_output=True,
                          text=True).stdout.strip()


def wrk(port, path, seconds=10):
    out = subprocess.run(["wrk", "-t2", "-c64", f"-d{seconds}s", "--latency", f"http://127.0.0.1:{port}{path}"],
                         check=True, capture_output=True, text=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    value, unit = re.search(r"99%\s+([\d.]+)(us|ms|s)", out).groups()
    p99 = float(value) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rate, p99, int(errors.group(1)) if errors else 0


def measure(build, runs):
    figures = {}
    top = tempfile.mkdtemp(prefix="kvbench-", dir="/tmp")
    os.chmod(top, 0o755)  # the cluster's owner (postgres, when run as root) must reach its folder
    cluster = os.path.join(top, "pg")
    servers = []
    try:
        subprocess.run([PG_CLUSTER, "start", cluster], check=True)
        with open(os.path.join(cluster, "conninfo")) as f:
            base = f.read().strip()
        print("recording a won run...", file=sys.stderr)
        fixture = os.path.join(top, "runs")
        subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "server", "record_runs.py"), build, fixture],
                       check=True, capture_output=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                                                  SDL_AUDIODRIVER="dummy"))
        game = os.path.join(fixture, "game")
        with open(os.path.join(fixture, "won.kvr"), "rb") as f:
            won = f.read()

        def database(name):
            psql(base, f"CREATE DATABASE {name}")
            return base.replace("dbname=kestovar", f"dbname={name}")

        # Boards: 100 players with a verified run each on the board read.
        print("board reads...", file=sys.stderr)
        boards = database("boards")
        server = Server(build, boards, game, "--workers", "0")
        servers.append(server)
        psql(boards, "INSERT INTO players (name, token_hash) SELECT 'p' || i, sha256(int4send(i)) "
                     "FROM generate_series(1, 100) i")
        psql(boards, "INSERT INTO runs (player_id, replay, identity_hash, course, stage, state, total, seconds, life, "
                     "verified_at) SELECT i, '\\x00', sha256(int4send(i)), 1, 0, 'verified', 10000 + i * 7 % 50, "
                     "i % 60, i % 100, now() FROM generate_series(1, 100) i")
        figures["board.cached"] = wrk(server.port, "/api/v1/boards/1/1?limit=10")
        server.stop()
        server = Server(build, boards, game, "--workers", "0", "--board-cache-ms", "0")
        servers.append(server)
        figures["board.uncached"] = wrk(server.port, "/api/v1/boards/1/1?limit=10")
        server.stop()

        # Verification throughput against the plain runner, the same files.
        print(f"the plain runner on {runs} files...", file=sys.stderr)
        files = os.path.join(top, "files")
        os.makedirs(files)
        paths = []
        for n in range(runs):
            paths.append(os.path.join(files, f"{n}.kvr"))
            with open(paths[-1], "wb") as f:
                f.write(variant(won, n))
        runner = os.path.join(build, "kestovar-headless")
        before = os.times()
        started = time.monotonic()
        for p in paths:
            subprocess.run([runner, "--dir", game, "--replay", p, "--json"], check=True, capture_output=True,
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        plain = time.monotonic() - started
        after = os.times()
        plain_cpu = (after.children_user + after.children_system) - (before.children_user + before.children_system)

        print(f"the server on {runs} queued runs...", file=sys.stderr)
        queue = database("queue")
        server = Server(build, queue, game, "--workers", "0")
        servers.append(server)
        token = request(server.port, "POST", "/api/v1/players", json.dumps({"name": "bench"}).encode())[1]["token"]
        for n in range(runs):
            request(server.port, "POST", "/api/v1/runs", variant(won, n), token)
        server.stop()
        started = time.monotonic()
        server = Server(build, queue, game, "--workers", "2")
        servers.append(server)
        while psql(queue, "SELECT count(*) FROM runs WHERE state = 'pending'") != "0":
            time.sleep(0.1)
        queued = time.monotonic() - started
        verified = psql(queue, "SELECT count(*) FROM runs WHERE state = 'verified'")
        # The server's CPU time and its playbacks' (children it waited for), from its start.
        with open(f"/proc/{server.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        server_cpu = sum(int(v) for v in fields[11:15]) / os.sysconf("SC_CLK_TCK")
        server.stop()
        figures["verify"] = (runs / queued, runs / plain, int(verified))
        figures["verify.cpu"] = (runs / server_cpu, runs / plain_cpu)

        # Submission to verified, idle.
        print("submission to verified...", file=sys.stderr)
        idle = database("idle")
        server = Server(build, idle, game, "--workers", "2")
        servers.append(server)
        token = request(server.port, "POST", "/api/v1/players", json.dumps({"name": "idle"}).encode())[1]["token"]
        times = []
        for n in range(20):
            time.sleep(0.3)
            started = time.monotonic()
            run = request(server.port, "POST", "/api/v1/runs", variant(won, 1000 + n), token)[1]["id"]
            while request(server.port, "GET", f"/api/v1/runs/{run}")[1]["state"] == "pending":
                time.sleep(0.005)
            times.append(time.monotonic() - started)
        server.stop()
        figures["latency"] = statistics.median(times)
    finally:
        for s in servers:
            if s.process.poll() is None:
                s.process.kill()
        subprocess.run([PG_CLUSTER, "stop", cluster])
        shutil.rmtree(top, ignore_errors=True)
    return figures


def rows(figures):
    """(key, label, value, unit, baseline label, baseline, target) rows for the table."""
    cached, uncached = figures["board.cached"], figures["board.uncached"]
    server_rate, plain_rate, verified = figures["verify"]
    return [
        ("server.board.rate", "Board reads, 64 connections (server)", cached[0], "requests/s", None, None, (">=", 2000)),
        ("server.board.p99", "Board reads, 64 connections: 99th percentile", cached[1], "ms", None, None, ("<=", 50)),
        ("server.board.rate.nocache", "Board reads without the board cache", uncached[0], "requests/s", None, None, None),
        ("server.board.p99.nocache", "Board reads without the cache: 99th percentile", uncached[1], "ms", None, None,
         None),
        ("server.verify", f"Verification, queued runs per core (2 workers; {verified} verified)", server_rate / 2,
         "runs/s", "kestovar-headless --replay one after another", plain_rate, (">=", 0.8)),
        ("server.verify.cpu", "Verification, runs per CPU second (server and its playbacks)", figures["verify.cpu"][0],
         "runs/s", "the plain runner's runs per CPU second", figures["verify.cpu"][1], (">=", 0.8)),
        ("server.latency", "Submission to verified, idle (median of 20)", figures["latency"] * 1000, "ms", None, None,
         ("<=", 1000)),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=500)
    parser.add_argument("--json", metavar="FILE")
    args = parser.parse_args()
    for tool in ("wrk", "psql"):
        if not shutil.which(tool):
            sys.exit(f"no {tool}: install the packages of deps/packages.txt")
    figures = measure(os.path.abspath(args.build), args.runs)
    for key, label, value, unit, base_label, base, target in rows(figures):
        ratio = f"  {value / base:.2f} x {base_label} ({base:.2f})" if base else ""
        print(f"{label:60} {value:10.2f} {unit}{ratio}  target {target or '-'}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)


if __name__ == "__main__":
    main()
