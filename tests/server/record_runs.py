"""Records the runs the server's tests send, with the real game through kestovar-headless
--record: stage 1 on NORMAL won by the demonstration's recorded play, and stage 1 lost by a player
who races the conversation and then does nothing. Usage: record_runs.py BUILD FOLDER; leaves
FOLDER/game (the program folder the server plays runs in), FOLDER/won.kvr and FOLDER/lost.kvr."""
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import headless  # noqa: E402  (reads the build folder from argv[1])
import menu_support  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
FOLDER = os.path.abspath(sys.argv[2])
# The title takes input from its 258th frame; STORY and NORMAL are chosen by two taps of Z and
# the play scene begins at frame 341 (the demonstration's keys count from there).
TITLE_KEYS = ["260 Z", "263 -", "288 Z", "291 -"]
PLAY_BEGINS = 341


def record(name, script, frames):
    folder = os.path.join(FOLDER, "record-" + name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([os.path.join(BUILD, "kestovar-reg"), "--registry", os.path.join(folder, "registry.sqlite3"),
                    "set", "noOpeningDialog", "REG_DWORD", "1"], check=True, capture_output=True)
    with open(os.path.join(folder, "input.txt"), "w") as f:
        f.write("\n".join(script) + "\n")
    subprocess.run([os.path.join(BUILD, "kestovar-headless"), "--dir", GAME, "--registry",
                    os.path.join(folder, "registry.sqlite3"), "--input", os.path.join(folder, "input.txt"),
                    "--frames", str(frames), "--record", folder], check=True, capture_output=True, timeout=600)
    shutil.copy(os.path.join(folder, "latest", "01-stage1.kvr"), os.path.join(FOLDER, name + ".kvr"))
    played = subprocess.run([os.path.join(BUILD, "kestovar-headless"), "--dir", GAME, "--replay",
                             os.path.join(FOLDER, name + ".kvr"), "--json"], capture_output=True, text=True,
                            timeout=600)
    shutil.rmtree(folder)
    return json.loads(played.stdout)


shutil.rmtree(FOLDER, ignore_errors=True)
GAME = os.path.join(FOLDER, "game")
os.makedirs(GAME)
for name in headless.DATA_FILES:
    if os.path.exists(os.path.join(BUILD, name)):
        os.symlink(os.path.join(BUILD, name), os.path.join(GAME, name))
if not os.path.exists(os.path.join(GAME, headless.DATA_FILES[0])):
    menu_support.write_sized_picture_pack(GAME)

won_keys = list(TITLE_KEYS)
with open(os.path.join(HERE, "..", "..", "assets", "demo", "stage1.keys")) as f:
    for line in f:
        line = line.strip()
        if line and not line.startswith("#"):
            frame, keys = line.split(" ", 1)
            won_keys.append(f"{int(frame) + PLAY_BEGINS} {keys}")
# Then through the results board and the closing conversation, which ends the stage's file.
for i in range(30):
    won_keys += [f"{PLAY_BEGINS + 5250 + 50 * i} Z", f"{PLAY_BEGINS + 5253 + 50 * i} -"]
won = record("won", won_keys, PLAY_BEGINS + 7000)
lost = record("lost", TITLE_KEYS + ["298 Left_Ctrl"], 5000)
print("won:", won, "\nlost:", lost)
headless.check(won["result"] == "reproduced" and won["outcome"] == "won" and won["total"] > 0, "the won run")
headless.check(lost["result"] == "reproduced" and lost["outcome"] == "lost", "the lost run")
print("ok")
