"""PostgreSQL stopped and started again under load: meanwhile the server answers 503 (never
anything else, never a crash), afterwards it works again on its own, and every run it accepted
(202) is there and verified. The test has a cluster of its own, since it stops it."""
import os
import subprocess
import tempfile
import threading
import time

from server_support import PG_CLUSTER, SLOW, Server, check, cluster_conninfo, read, variant

WON = read("won.kvr")
cluster = tempfile.mkdtemp(prefix="kvpg-", dir="/tmp")
os.rmdir(cluster)
subprocess.run([PG_CLUSTER, "start", cluster], check=True, timeout=180)
server = None
try:
    database = cluster_conninfo(cluster)
    server = Server(database, workers=2)
    token = server.player("Restart")
    results = []  # (phase, status, id)
    phase = ["before"]
    stop = threading.Event()

    def submit():
        n = 0
        while not stop.is_set() and n < 300:
            status, body = server.submit(token, variant(WON, n))
            results.append((phase[0], status, body.get("id") if isinstance(body, dict) else None))
            n += 1
            time.sleep(0.4 if SLOW else 0.05)

    submitter = threading.Thread(target=submit)
    submitter.start()
    time.sleep(2)
    subprocess.run([PG_CLUSTER, "pause", cluster], check=True, timeout=120)
    phase[0] = "down"
    time.sleep(0.5)
    health = [server.request("GET", "/healthz")[0] for _ in range(3)]
    time.sleep(2)
    board = server.request("GET", "/api/v1/boards/1/1?limit=5")[0]
    subprocess.run([PG_CLUSTER, "resume", cluster], check=True, timeout=120)
    phase[0] = "after"
    deadline = time.time() + 60
    while server.request("GET", "/healthz")[0] != 200:
        check(time.time() < deadline, "the server never came back to the database")
        time.sleep(0.2)
    time.sleep(2)
    stop.set()
    submitter.join(timeout=60)

    check(server.process.poll() is None, "the server is still running")
    check(health == [503] * 3, f"health while the database is down: {health}")
    check(board in (200, 503), f"a board while the database is down: {board}")
    statuses = {(p, s) for p, s, _ in results}
    check(all(s in (202, 503) for _, s in statuses), f"only 202 and 503: {sorted(statuses)}")
    check(("down", 503) in statuses, f"503 while down: {sorted(statuses)}")
    check(("after", 202) in statuses and ("before", 202) in statuses, f"accepted before and after: {sorted(statuses)}")
    accepted = [i for _, s, i in results if s == 202]
    answers = server.wait_done(accepted)
    check(all(a["state"] == "verified" for a in answers.values()), "every accepted run verified")
    check(len(set(server.verified_lines())) == len(server.verified_lines()), "none verified twice")
    print(f"ok: {len(accepted)} accepted, {sum(1 for _, s, _ in results if s == 503)} answered 503")
finally:
    if server:
        server.stop()
    subprocess.run([PG_CLUSTER, "stop", cluster], timeout=120)
