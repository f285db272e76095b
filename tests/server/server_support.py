"""Helpers of the ranking server's tests: a database of their own in the test cluster, servers
started and stopped, HTTP on loopback, replay files changed field by field.
Every test script is run as: test_x.py BUILD SOURCE FIXTURE_FOLDER CLUSTER_FOLDER."""
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import uuid
import zlib

BUILD, SOURCE, FIXTURE, CLUSTER = (os.path.abspath(a) for a in sys.argv[1:5])
SERVER = os.path.join(BUILD, "kestovar-server")
PG_CLUSTER = os.path.join(SOURCE, "tools", "pg_cluster.sh")
GAME = os.path.join(FIXTURE, "game")
# A sanitizer build plays runs several times slower (see tests/server.cmake).
SLOW = os.environ.get("KV_SERVER_SLOW") == "1"


def check(condition, message):
    if not condition:
        print("FAILED:", message, flush=True)
        raise SystemExit(1)


def read(name):
    with open(os.path.join(FIXTURE, name), "rb") as f:
        return f.read()


def cluster_conninfo(cluster=CLUSTER):
    path = os.path.join(cluster, "conninfo")
    # Loud, never a skip: the cluster fixture must have started for these tests to mean anything.
    check(os.path.exists(path), f"no PostgreSQL cluster at {cluster} (the server_db fixture failed to start it)")
    with open(path) as f:
        return f.read().strip()


def psql(conninfo, sql):
    done = subprocess.run(["psql", "-X", "-At", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c", sql],
                          capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, f"psql {sql!r}: {done.stderr}")
    return done.stdout.strip()


def fresh_database(cluster=CLUSTER):
    """A new empty database in the cluster for one test; its connection string."""
    base = cluster_conninfo(cluster)
    name = "t" + uuid.uuid4().hex[:12]
    psql(base, f"CREATE DATABASE {name}")
    return base.replace("dbname=kestovar", f"dbname={name}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, database, *extra, workers=2, runner=None):
        self.port = free_port()
        self.log_path = tempfile.mktemp(prefix="kestovar-server-", suffix=".log")
        args = [SERVER, "--listen", f"127.0.0.1:{self.port}", "--database", database, "--workers", str(workers),
                "--game-dir", GAME, "--limit-requests", "0", "--limit-runs", "0", "--limit-players", "0", *extra]
        if runner:
            args += ["--runner", runner]
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 60
        while time.time() < deadline:
            check(self.process.poll() is None, f"the server ended at start: {self.text()}")
            if "listening on" in self.text():
                return
            time.sleep(0.05)
        check(False, f"the server did not start listening: {self.text()}")

    def text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def request(self, method, path, body=None, token=None, headers=None):
        """(status, parsed JSON or bytes) of one request."""
        data = body if isinstance(body, (bytes, type(None))) else json.dumps(body).encode()
        req = urllib.request.Request(self.url(path), data=data, method=method, headers=headers or {})
        if token:
            req.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(req, timeout=30) as r:
                status, raw, kind = r.status, r.read(), r.headers.get("Content-Type", "")
        except urllib.error.HTTPError as e:
            status, raw, kind = e.code, e.read(), e.headers.get("Content-Type", "")
        return status, json.loads(raw) if kind.startswith("application/json") else raw

    def player(self, name):
        status, body = self.request("POST", "/api/v1/players", {"name": name})
        check(status == 201, f"player {name!r}: {status} {body}")
        return body["token"]

    def submit(self, token, replay):
        return self.request("POST", "/api/v1/runs", replay, token=token)

    def wait_done(self, run_ids, seconds=None):
        """Waits until no run of `run_ids` is pending; their final answers by id."""
        seconds = seconds or (480 if SLOW else 240)
        deadline = time.time() + seconds
        done = {}
        while time.time() < deadline:
            for i in run_ids:
                if i not in done:
                    status, body = self.request("GET", f"/api/v1/runs/{i}")
                    if status == 200 and body["state"] != "pending":
                        done[i] = body
            if len(done) == len(run_ids):
                return done
            time.sleep(0.2)
        check(False, f"{len(run_ids) - len(done)} runs still pending after {seconds} s")

    def verified_lines(self):
        """Run ids from this server's verification log lines, in order."""
        ids = []
        for line in self.text().splitlines():
            if ": run " in line and " worker " in line:
                ids.append(int(line.split(": run ", 1)[1].split()[0]))
        return ids

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def mend(data):
    """The replay with its checksum made right again."""
    data = bytearray(data)
    data[72:76] = b"\0\0\0\0"
    data[72:76] = struct.pack("<I", zlib.crc32(bytes(data)) & 0xFFFFFFFF)
    return bytes(data)


def with_field(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return mend(data)


def header(data):
    course, stage = struct.unpack_from("<hh", data, 28)
    outcome = data[52]
    total, seconds, life = struct.unpack_from("<Ihh", data, 56)
    return {"course": course, "stage": stage, "outcome": outcome, "total": total, "seconds": seconds, "life": life}


def variant(data, n):
    """Another genuine start of the same play: the heroine's blink counter (0-303) changes no
    result, so each of these is a run of its own that verifies."""
    return with_field(data, 48, "<i", n)
