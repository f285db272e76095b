"""`kestovar --help` prints every switch and ends without opening anything; the manual page lists
the same switches."""
import os
import re
import subprocess

from headless import BUILD, check

SWITCHES = ["/d", "/D", "/S", "/s", "/B", "/b", "--replay", "--help"]
for argument in ("--help", "-h"):
    # A launcher opened instead would wait for a player: the timeout ends that as a failure.
    try:
        proc = subprocess.run([os.path.join(BUILD, "kestovar"), argument], capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, KESTOVAR_REGISTRY=os.path.join(BUILD, "help-registry.sqlite3")))
    except subprocess.TimeoutExpired:
        check(False, f"kestovar {argument} did not end")
    check(proc.returncode == 0, f"kestovar {argument}: exit code {proc.returncode}")
    for switch in SWITCHES:
        check(re.search(r"(^|[\s,])" + re.escape(switch) + r"\b", proc.stdout), f"--help lacks {switch}:\n{proc.stdout}")
    check("F1" in proc.stdout, "--help does not say how to leave full screen")
check(not os.path.exists(os.path.join(BUILD, "help-registry.sqlite3")), "--help touched the settings")

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "kestovar.6")) as f:
    page = f.read().replace("\\-", "-")
for switch in SWITCHES:
    check(switch in page, f"the manual page lacks {switch}")
print("ok")
