"""Settings come from the registry store; a damaged store is left alone and the game still runs."""
from headless import Run, check

# A first start creates the key with ProgramFile; shut-down stores the ranking.
run = Run()
run.run(frames=5)
check(run.returncode == 0, run.stderr)
listing = run.reg("query").stdout
check("ProgramFile" in listing and "scoredata" in listing, f"values after a first run:\n{listing}")
got = run.reg("get", "scoredata").stdout.split()
check(len(got) >= 1080, f"scoredata holds {len(got)} bytes")
run.close()

# enable_debug_write from the registry switches the log on.
run = Run()
run.reg("set", "enable_debug_write", "REG_DWORD", "1")
run.run(frames=5)
check("[oplogo]" in run.log(), "log from enable_debug_write")
run.close()

# Garbage in place of the database: defaults, no crash, the file untouched.
run = Run()
garbage = b"this is not a database" * 100
with open(run.registry, "wb") as f:
    f.write(garbage)
state = run.run(frames=300, args=["/d"])
check(run.returncode == 0, f"exit {run.returncode}")
check(state["scene"] == "TitleScene", state["scene"])
with open(run.registry, "rb") as f:
    check(f.read() == garbage, "damaged store was changed")
run.close()
# F1 switches to a window and stores the mode; the display comes back with its pictures.
run = Run()
state = run.run(frames=40, script="10 F1\n11 -\n", args=["/d"])
check(run.returncode == 0 and state["frames"] == 40, f"exit {run.returncode}, frames {state['frames']}")
stored = run.reg("get", "bWindowed").stdout
check(stored.startswith("REG_DWORD") and stored.strip().endswith("(1)"), stored)
log = run.log()
check("ウィンドウモードへ切り替えます。" in log and "画像セットのリロードを行います" in log, "F1 log lines")
run.close()
print("ok")
