"""A game played with a pad plugged in after start-up: it starts the title's game, moves and
shoots; pulled out in the fight it opens the pause menu; a second pad plugged in then works the
menu back to the title. The log names both pads as they come and go."""
from headless import check
from menu_support import TITLE_READY, new_run, script, tags, tap

R = TITLE_READY
RACE = R + 40  # STORY and NORMAL chosen; from here Ctrl races through the opening conversation
PLUG = 100


def opening(*later):
    # No pad at start-up; the pad decides on the title and the course menu.
    return [(1,), (PLUG, "+pad"), *tap(R + 2, "Pad_A"), *tap(R + 30, "Pad_A"), (RACE, "Left_Ctrl"), *later]


def fight_begins(run):
    for frames in range(RACE + 200, RACE + 2000, 100):
        run.run(frames=frames, script=script(*opening()))
        battle = run.state["battle"]
        if run.state["scene"] == "PlayScene" and battle["sceneStep"] == 0 and battle["readyTimer"] <= 0:
            return frames
    check(False, "the fight never began")


run = new_run()
try:
    fight = fight_begins(run)
    start_x = run.state["battle"]["playerX"]
    # The pad's d-pad moves and its south button shoots for 30 frames.
    moved = opening((fight, "Pad_Left", "Pad_A"), (fight + 30,))
    run.run(frames=fight + 30, script=script(*moved))
    check(run.state["battle"]["playerX"] < start_x, f"the pad did not move the player: {run.state['battle']}")
    check(run.state["battle"]["pauseStep"] == 0, "paused while playing")

    # Pulled out: the pause menu opens. A second pad then chooses YES there.
    steps = opening((fight, "Pad_Left", "Pad_A"), (fight + 30,), (fight + 40, "-pad"))
    run.run(frames=fight + 45, script=script(*steps))
    check(run.state["battle"]["pauseStep"] >= 1, f"pulling the pad out did not pause: {run.state['battle']}")
    steps += [(fight + 60, "+pad"), (fight + 90, "Pad_Up"), (fight + 93,), (fight + 97, "Pad_A"), (fight + 100,)]
    run.run(frames=fight + 100 + 30 + 40, script=script(*steps), args=["/d"])
    check(run.returncode == 0, f"exit {run.returncode}: {run.stderr}")
    check(run.state["scene"] == "TitleScene", f"scene {run.state['scene']}")
    check(tags(run.log()) == ["[title]", "[playgame] init", "[title]"], f"scenes: {tags(run.log())}")
    log = run.log()
    for line in ("ゲームパッドが接続されました：Scripted Pad 1", "ゲームパッドが外されました：Scripted Pad 1",
                 "ゲームパッドが接続されました：Scripted Pad 2"):
        check(line in log, f"log line {line!r}")
finally:
    run.close()
print("ok")
