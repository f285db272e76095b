"""Idling on the title starts the demonstration, which plays its table to the end and returns;
shot/decide during it returns at once."""
from headless import check
from menu_support import TITLE_READY, new_run, script, tags

# The title takes input from frame TITLE_READY; the idle frames count from there. The 1801st
# (demowait 30) starts the demonstration: the title fades out over the tiles, which cover the
# screen 54 frames later, and the play scene is entered in that frame.
START = TITLE_READY + 1800
PLAY = START + 54
TABLE = 5198


def run(frames, demowait=None, steps=()):
    r = new_run()
    if demowait is not None:
        r.reg("set", "demowait", "REG_DWORD", str(demowait))
    try:
        r.run(frames=frames, script=script(*steps) if steps else None, args=["/d"])
        return r.state["scene"], tags(r.log()), r.log()
    finally:
        r.close()


# The demonstration starts on the 1801st idle frame of the default wait.
scene, seen, log = run(PLAY - 1)
check(scene == "TitleScene" and seen == ["[title]"], f"still waiting at {PLAY - 1}: {scene} {seen}")
scene, seen, log = run(PLAY)
check(seen == ["[title]", "[playgame] init"], f"demonstration entered at {PLAY}: {seen}")
check("デモンストレーションを開始します" in log, "the play scene runs the demonstration")

# With a one-second wait it starts 60 idle frames in, plays the whole table (no knock-out, so
# nothing but the table's end or a press can end it) and returns to the title.
PLAY1 = TITLE_READY + 60 + 54
scene, seen, log = run(PLAY1 + TABLE, demowait=1)
check(scene == "TitleScene" and seen == ["[title]", "[playgame] init", "[title]"],
      f"back on the title after the table: {scene} {seen}")
check(log.count("[playgame] stage=1") == 1, "no knock-out in the demonstration")

# Shot/decide ends it on the frame it is held.
PRESS = PLAY1 + 1000
scene, seen, log = run(PRESS - 1, demowait=1, steps=[(PRESS, "Z")])
check(seen == ["[title]", "[playgame] init"], f"playing before the press: {seen}")
scene, seen, log = run(PRESS, demowait=1, steps=[(PRESS, "Z")])
check(scene == "TitleScene" and seen == ["[title]", "[playgame] init", "[title]"],
      f"the press returns at once: {scene} {seen}")
print("ok")
