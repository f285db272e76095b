"""kvdemo turns the recorded key script into the table the program holds, and refuses scripts that
break the table's rules."""
import os
import subprocess
import sys
import tempfile

from headless import BUILD, check

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
KVDEMO = os.path.join(BUILD, "kvdemo")

with tempfile.TemporaryDirectory() as folder:
    out = os.path.join(folder, "table.cpp")
    done = subprocess.run([KVDEMO, "table", os.path.join(SOURCE, "assets", "demo", "stage1.keys"), out],
                          capture_output=True, text=True)
    check(done.returncode == 0, f"table made: {done.stderr}")
    with open(out) as a, open(os.path.join(SOURCE, "src", "game", "demo_input_table.cpp")) as b:
        check(a.read() == b.read(), "the program's table is the one the recorded keys make")

    cases = [
        ("0 -\n293 Z\n294 -\n", "a key within the first 294 frames"),
        ("0 -\n400 Escape\n", "a key the table cannot hold"),
        ("0 -\n400 Z\n300 -\n", "frames out of order"),
    ]
    for text, what in cases:
        keys = os.path.join(folder, "bad.keys")
        with open(keys, "w") as f:
            f.write(text)
        done = subprocess.run([KVDEMO, "table", keys, out], capture_output=True, text=True)
        check(done.returncode != 0 and done.stderr, f"refused: {what}")

    # Keys held to the end fill the table to its last frame; later frames are ignored.
    keys = os.path.join(folder, "tail.keys")
    with open(keys, "w") as f:
        f.write("0 -\n5000 Z Right\n6000 Up\n")
    done = subprocess.run([KVDEMO, "table", keys, out], capture_output=True, text=True)
    check(done.returncode == 0, f"tail table: {done.stderr}")
    with open(out) as f:
        values = [int(v) for v in f.read().split("{", 1)[1].split("}", 1)[0].replace(",", " ").split()]
    check(len(values) == 5198, f"5198 values: {len(values)}")
    check(values[4999] == 0 and values[5000] == 17 and values[5197] == 17, "held to the end")
print("ok")
sys.exit(0)
