"""YES in the pause menu of a fight leaves for the title with nothing entered in the ranking, and
the program ends in order, through the runner with scripted keys."""
from headless import check
from menu_support import TITLE_READY, new_run, script, tags, tap

R = TITLE_READY
RACE = R + 40  # STORY and NORMAL chosen; from here Ctrl races through the opening conversation


def fight_begins(run):
    """The first frame of the stage 1 fight with READY/FIGHT over, found by stepping a run that
    holds Ctrl through the conversation (the game repeats exactly for the same keys)."""
    for frames in range(RACE + 200, RACE + 2000, 100):
        run.run(frames=frames, script=script(*tap(R + 2, "Z"), *tap(R + 30, "Z"), (RACE, "Left_Ctrl")))
        battle = run.state["battle"]
        if run.state["scene"] == "PlayScene" and battle["sceneStep"] == 0 and battle["readyTimer"] <= 0:
            return frames
    check(False, "the fight never began")


run = new_run()
try:
    fight = fight_begins(run)
    # In the fight: pause, wait for the menu (NO chosen), up to YES, decide; the menu closes in 30
    # frames and the title comes back.
    steps = [*tap(R + 2, "Z"), *tap(R + 30, "Z"), (RACE, "Left_Ctrl"), (fight,),
             *tap(fight + 2, "Escape"), *tap(fight + 45, "Up"), *tap(fight + 52, "Z")]
    run.run(frames=fight + 52 + 30 + 40, script=script(*steps), args=["/d"])
    check(run.returncode == 0, f"exit {run.returncode}: {run.stderr}")
    check(run.state["scene"] == "TitleScene", f"scene {run.state['scene']}")
    check(tags(run.log()) == ["[title]", "[playgame] init", "[title]"], f"scenes: {tags(run.log())}")
    check(not any(any(entry) for entry in run.state["ranking"]), "a ranking entry was made")
    check(run.reg("get", "scoredata").stdout.split()[1:] == ["00"] * 1080, "the stored ranking is not empty")
    log = run.log()
    for line in ("メッセージループを開始します", "WM_DESTROY受信", "アプリケーションを終了します"):
        check(line in log, f"log line {line!r}")
finally:
    run.close()
print("ok")
