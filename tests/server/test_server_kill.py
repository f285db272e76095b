"""A server killed with SIGKILL while it verifies loses nothing: the run it was playing and those
queued behind it are verified, each once, by the server started again."""
import os
import signal
import stat
import tempfile
import time

from server_support import BUILD, Server, check, fresh_database, psql, read, variant

WON = read("won.kvr")
database = fresh_database()
# A runner that waits before playing, so that the kill surely comes while a run is in hand.
slow = tempfile.mktemp(prefix="kestovar-slow-runner-")
with open(slow, "w") as f:
    f.write(f"#!/bin/sh\nsleep 30\nexec '{os.path.join(BUILD, 'kestovar-headless')}' \"$@\"\n")
os.chmod(slow, stat.S_IRWXU)
try:
    first = Server(database, workers=1, runner=slow)
    token = first.player("Killed")
    ids = [first.submit(token, variant(WON, n))[1]["id"] for n in range(4)]
    deadline = time.time() + 60
    while psql(database, "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                         "WHERE c.relname = 'runs' AND l.mode = 'RowShareLock'") == "0":
        check(time.time() < deadline, "the worker never took a run")
        time.sleep(0.1)
    first.stop(signal.SIGKILL)
    check(first.verified_lines() == [], "nothing was verified before the kill")
    # The killed server's connection is gone: the run it held is waiting again, like the others.
    deadline = time.time() + 60
    while psql(database, "SELECT count(*) FROM runs WHERE state = 'pending'") != "4" or \
            psql(database, "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'kestovar-server'") != "0":
        check(time.time() < deadline, "the runs did not all return to the queue")
        time.sleep(0.1)

    second = Server(database, workers=2)
    try:
        answers = second.wait_done(ids)
    finally:
        second.stop()
    check(all(a["state"] == "verified" for a in answers.values()), f"verified after the restart: {answers}")
    check(sorted(second.verified_lines()) == sorted(ids), f"each once: {second.verified_lines()}")
finally:
    os.remove(slow)
print("ok")
