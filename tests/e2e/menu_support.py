"""Helpers of the menu scenes' end-to-end runs."""
import os
import shutil
import struct
import subprocess
import wave

import headless

EFFECTS = ["WAV_CHARGESHOT_CHARGE1", "WAV_CHARGESHOT_CHARGE2", "WAV_CHARGESHOT_COUNTER",
           "WAV_CHARGESHOT_COUNTERHIT", "WAV_CHARGESHOT_SHOT", "WAV_DAMAGE", "WAV_ENEMYSHOT1",
           "WAV_ENEMYSHOT2", "WAV_ENEMYSHOT3", "WAV_ENEMY_KNOCKDOWN", "WAV_KAIWA_NEXT", "WAV_MENU_CANCEL",
           "WAV_MENU_DECIDE", "WAV_MENU_SELECT", "WAV_NORMALSHOT", "WAV_NORMALSHOT_COUNTER",
           "WAV_NORMALSHOT_COUNTERHIT", "WAV_POINTCOUNT", "WAV_SHOT_HIT", "WAV_CHARGE_LEVELCHANGE", "WAV_RA"]
HERE = os.path.dirname(os.path.abspath(__file__))
MUSIC = [f"kvdata0{n}.{ext}" for n in range(3, 7) for ext in ("m", "mx")]


def write_sized_picture_pack(folder):
    """A stand-in picture pack with the sizes of the drawn content (the battle's hit tests use
    picture sizes, and the demonstration was recorded with them)."""
    sizes = {}
    with open(os.path.join(HERE, "..", "support", "content_picture_sizes.txt")) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and not line.startswith("#"):
                sizes[fields[0]] = (int(fields[1]), int(fields[2]))
    headless.write_stand_in_picture_pack(folder, sizes)


def new_run(music=False):
    """A run whose sound starts (a sound pack of short silent effects when the build has none)
    and, unless `music`, without music files: then every start of a track is logged as a read
    error naming the track's files, which tells which track a scene started. A build without
    the picture pack gets stand-in pictures of the content's sizes."""
    run = headless.Run()
    if not os.path.islink(run.path("kvdata01_trial.dat")):
        write_sized_picture_pack(run.folder)
    if not os.path.exists(run.path("kvdata02.dat")):
        effects = run.path("stand-in-effects")
        os.makedirs(effects)
        for name in EFFECTS:
            with wave.open(os.path.join(effects, name + ".wav"), "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(22050)
                w.writeframes(struct.pack("<h", 0) * 64)
        subprocess.run([os.path.join(headless.BUILD, "kvpack"), "create", run.path("kvdata02.dat"),
                        "--dir", effects], check=True, capture_output=True)
        shutil.rmtree(effects)
    if not music:
        for name in MUSIC:
            if os.path.lexists(run.path(name)):
                os.remove(run.path(name))
    run.reg("set", "noOpeningDialog", "REG_DWORD", "1")
    return run


def track_starts(log):
    """The tracks started, in order, read from the read-error lines (runs without music files)."""
    starts = []
    for line in log.splitlines():
        for track in range(4):
            if f"kvdata0{track + 3}.m/kvdata0{track + 3}.mx 読み出しエラー" in line:
                starts.append(track)
    return starts


def tags(log, wanted=("[title]", "[ranking]", "[music room]", "[playgame] init", "[program_exit]")):
    """The scene tags of the log in order."""
    out = []
    for line in log.splitlines():
        for tag in wanted:
            if line.endswith(tag):
                out.append(tag)
    return out


def script(*steps):
    """An input script from (frame, keys...) tuples; each key set holds until the next step."""
    return "".join(f"{step[0]} {' '.join(step[1:]) or '-'}\n" for step in steps)


# The opening logo hands over to the title in its 240th frame; the title takes input from its 18th.
TITLE_ENTERED = 240
TITLE_READY = TITLE_ENTERED + 18


def tap(frame, key, hold=3):
    """Holds a key for `hold` frames from `frame`, then nothing."""
    return [(frame, key), (frame + hold,)]
