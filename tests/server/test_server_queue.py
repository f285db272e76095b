"""Two server processes on one database share the verification queue: 200 queued runs are each
verified exactly once (one verdict line in all the logs together, none left pending). (40 in the
sanitizer build, whose runner plays each run several times slower.)"""
from server_support import SLOW, Server, check, fresh_database, psql, read, variant

COUNT = 40 if SLOW else 200
WON = read("won.kvr")
database = fresh_database()

# Queued by a server without workers, so the two below find the whole queue waiting.
queuer = Server(database, workers=0)
try:
    token = queuer.player("Queue")
    ids = []
    for n in range(COUNT):
        status, body = queuer.submit(token, variant(WON, n))
        check(status == 202, f"run {n}: {status} {body}")
        ids.append(body["id"])
finally:
    queuer.stop()
check(len(set(ids)) == COUNT, f"{COUNT} runs of their own")

servers = [Server(database, workers=2), Server(database, workers=2)]
try:
    answers = servers[0].wait_done(ids, seconds=480)
finally:
    for s in servers:
        s.stop()
lines = [s.verified_lines() for s in servers]
together = sorted(lines[0] + lines[1])
check(together == sorted(ids), f"each run verified exactly once: {len(together)} verdicts for {COUNT} runs, "
      f"{len(together) - len(set(together))} twice")
check(all(len(l) > 0 for l in lines), f"both servers took runs from the queue: {[len(l) for l in lines]}")
check(all(a["state"] == "verified" for a in answers.values()), "every run verified")
check(psql(database, "SELECT count(*) FROM runs WHERE state = 'verified'") == str(COUNT), "all verified in the store")
print(f"ok: {len(lines[0])} and {len(lines[1])} runs")
