"""The ranking server's interface against a real PostgreSQL: a genuine won run is verified with
the game's own total and ranked on its board; forged runs are rejected, each with its reason; the
same play sent twice is one run; names, tokens, sizes and limits are checked."""
import struct

from server_support import (Server, check, fresh_database, header, mend, psql, read, with_field)

WON, LOST = read("won.kvr"), read("lost.kvr")
h = header(WON)


def flipped_input(data):
    """One frame's input changed in the fight (the pause button pressed once), checksum mended."""
    data = bytearray(data)
    frame = 0
    for i in range(76, len(data)):
        code = data[i]
        if code & 0x80:
            frame += (code & 0x7F) + 1
            continue
        if frame > 2000:
            data[i] ^= 32
            return mend(data)
        frame += 1
    check(False, "no input to flip")


database = fresh_database()
server = Server(database)
try:
    token = server.player("Devoroz")
    status, body = server.submit(token, WON)
    check(status == 202 and body["state"] == "pending", f"submission: {status} {body}")
    genuine = body["id"]
    run = server.wait_done([genuine])[genuine]
    check(run["state"] == "verified" and run["reason"] is None, f"the genuine run: {run}")
    check((run["total"], run["seconds"], run["life"]) == (h["total"], h["seconds"], h["life"]), f"its result: {run}")
    check((run["course"], run["stage"], run["player"], run["place"]) == (h["course"], h["stage"] + 1, "Devoroz", 1),
          f"its board and place: {run}")
    status, board = server.request("GET", f"/api/v1/boards/{h['course']}/{h['stage'] + 1}")
    check(status == 200 and len(board["entries"]) == 1, f"the board: {status} {board}")
    entry = board["entries"][0]
    check((entry["place"], entry["player"], entry["total"], entry["run"]) == (1, "Devoroz", h["total"], genuine)
          and entry["verified_at"].endswith("Z"), f"the board's entry: {entry}")
    check(server.request("GET", "/api/v1/boards/0/1")[1] == {"entries": []}, "another course's board is empty")
    check(server.request("GET", f"/api/v1/runs/{genuine}/replay") == (200, WON), "the stored file comes back")

    # The same bytes again, and the same play with another local run id: the run already there.
    for n, (again, what) in enumerate(((WON, "the same bytes"), (with_field(WON, 20, "<Q", 12345), "another run id"))):
        status, body = server.submit(server.player(f"Copy{n}"), again)
        check((status, body) == (200, {"id": genuine, "state": "verified"}), f"{what}: {status} {body}")

    forger = server.player("Forger")
    forged = [
        ("total raised, checksum mended", with_field(WON, 56, "<I", h["total"] + 1000), "result differs"),
        ("one input flipped, checksum mended", flipped_input(WON), "result differs"),
        ("a lost run marked as won", mend(bytes(LOST[:52]) + b"\x01" + bytes(LOST[53:])), "result differs"),
        ("a lost run as it is", LOST, "not a win"),
        ("seven spare lives", with_field(WON, 36, "<h", 7), "impossible start"),
        ("an extra life at 12,345", with_field(WON, 40, "<I", 12345), "impossible start"),
        ("a score past the cap", with_field(WON, 32, "<I", 10_000_000), "impossible start"),
        ("another version's fingerprint", with_field(WON, 12, "<Q", struct.unpack_from("<Q", WON, 12)[0] ^ 1),
         "other version"),
        ("cut short", WON[:-10], "damaged"),
        ("the header only", WON[:76], "damaged"),
        ("random bytes", bytes((i * 7919 + 13) % 251 for i in range(3000)), "damaged"),
        ("checksum wrong", WON[:100] + bytes([WON[100] ^ 1]) + WON[101:], "damaged"),
    ]
    ids = {}
    for what, data, reason in forged:
        status, body = server.submit(forger, data)
        check(status == 202, f"{what}: submission {status} {body}")
        ids[body["id"]] = (what, reason)
    for run_id, run in server.wait_done(list(ids)).items():
        what, reason = ids[run_id]
        check(run["state"] == "rejected" and run["reason"] == reason and run["place"] is None,
              f"{what}: {run['state']} {run['reason']!r}, wanted {reason!r}")
        check(run["total"] is None, f"{what}: a rejected run has no total")
    check(len(server.request("GET", "/api/v1/boards/1/1")[1]["entries"]) == 1, "nothing forged on the board")

    # Names: trimmed, 1-16 characters of any script, nothing invisible, unique ignoring case.
    names = [
        ("  Dodode  ", 201), ("デヴォロズ", 201), ("ДЕВОРОЗ", 201), ("деворОЗ", 409), ("dodode", 409),
        ("STRASSE", 201), ("straße", 409), ("", 400), ("   ", 400), ("a" * 16 + " ", 201), ("b" * 17, 400),
        ("ナ" * 16, 201), ("tab\there", 400), ("zero\u200bwidth", 400), ("bidi\u202eflip", 400),
        ("nul\u0000", 400), ("Devoroz", 409),
    ]
    for name, wanted in names:
        status, body = server.request("POST", "/api/v1/players", {"name": name})
        check(status == wanted, f"name {name!r}: {status} {body}, wanted {wanted}")
        check(("token" in body) == (wanted == 201) and ("error" in body) == (wanted != 201), f"name {name!r}: {body}")
        if wanted == 201:
            check(len(body["token"]) == 64, "a token of 256 bits")
    check(psql(database, "SELECT name FROM players WHERE name LIKE '%Dodode%'") == "Dodode", "the name trimmed")
    check(psql(database, "SELECT count(*) FROM players WHERE token_hash IS NULL OR length(token_hash) <> 32") == "0",
          "tokens kept as hashes only")

    # Requests refused, each with its status and a JSON error.
    too_big = WON + bytes(65 * 1024)
    refused = [
        ("POST", "/api/v1/runs", WON, None, 401), ("POST", "/api/v1/runs", WON, "0" * 64, 401),
        ("POST", "/api/v1/runs", WON, "not a token", 401), ("POST", "/api/v1/runs", b"", token, 400),
        ("POST", "/api/v1/runs", too_big, token, 413), ("POST", "/api/v1/players", b"{name", None, 400),
        ("POST", "/api/v1/players", b'{"name": 5}', None, 400), ("POST", "/api/v1/players", b"[]", None, 400),
        ("POST", "/api/v1/players", b'{"name": "\xff\xfe"}', None, 400),
        ("GET", "/api/v1/runs/999999", None, None, 404), ("GET", "/api/v1/runs/99999999999999999999", None, None, 404),
        ("GET", "/api/v1/runs/999999/replay", None, None, 404), ("GET", "/api/v1/boards/3/1", None, None, 404),
        ("GET", "/api/v1/boards/1/0", None, None, 404), ("GET", "/api/v1/boards/1/4", None, None, 404),
        ("GET", "/api/v1/boards/1/1?limit=0", None, None, 400), ("GET", "/api/v1/boards/1/1?limit=101", None, None, 400),
        ("GET", "/api/v1/boards/1/1?limit=x", None, None, 400), ("GET", "/nowhere", None, None, 404),
    ]
    for method, path, body, tok, wanted in refused:
        status, answer = server.request(method, path, body, token=tok)
        check(status == wanted and isinstance(answer, dict) and "error" in answer,
              f"{method} {path}: {status} {answer!r}, wanted {wanted}")
    check(server.request("GET", "/api/v1/boards/1/1?limit=100")[0] == 200, "limit 100")
    check(server.request("GET", "/healthz")[0] == 200, "healthy")
    status, metrics = server.request("GET", "/metrics")
    text = metrics.decode()
    for line in ('kestovar_runs{state="verified"} 1', 'route="runs",status="202"', "kestovar_queue_length 0",
                 "kestovar_verification_seconds_count"):
        check(line in text, f"metrics line {line!r}")
    check(token not in server.text(), "no token in the log")
    check(psql(database, "SELECT count(*) FROM runs") == str(1 + len(forged)), "no half-written or extra runs")
finally:
    server.stop()

# The abuse limits: a token's runs a minute, an address's requests a minute.
limited = Server(database, "--limit-runs", "2", "--workers", "0")
try:
    tok = limited.player("Limited")
    statuses = [limited.submit(tok, with_field(WON, 48, "<i", 200 + i))[0] for i in range(3)]
    check(statuses == [202, 202, 429], f"runs a minute: {statuses}")
finally:
    limited.stop()
limited = Server(database, "--limit-requests", "5", "--workers", "0")
try:
    statuses = [limited.request("GET", "/healthz")[0] for i in range(7)]
    check(statuses == [200] * 5 + [429] * 2, f"requests a minute: {statuses}")
finally:
    limited.stop()

# A playback past its limits, or a runner that crashes, rejects that run and nothing else.
for n, (extra, reason) in enumerate(((["--verify-wall-seconds", "0.01"], "took too long"),
                                     (["--runner", "/bin/false"], "could not be played"))):
    odd = Server(database, *extra)
    try:
        status, body = odd.submit(odd.player(f"Odd{n}"), with_field(WON, 48, "<i", 100 + n))
        run = odd.wait_done([body["id"]])[body["id"]]
        check((run["state"], run["reason"]) == ("rejected", reason), f"{extra}: {run}")
        check(odd.process.poll() is None, f"{extra}: the server goes on")
    finally:
        odd.stop()
print("ok")
