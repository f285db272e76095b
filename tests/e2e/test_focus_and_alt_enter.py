"""The window losing its focus in a fight (minimised, or another window taking it) brings the
pause menu; Alt+Enter on the menu switches the screen mode and leaves the menu where it was."""
from headless import check
from menu_support import TITLE_READY, new_run, script, tap

R = TITLE_READY
RACE = R + 40  # STORY and NORMAL chosen; from here Ctrl races through the opening conversation
OPENING = [*tap(R + 2, "Z"), *tap(R + 30, "Z"), (RACE, "Left_Ctrl")]


def fight_begins(run):
    for frames in range(RACE + 200, RACE + 2000, 100):
        run.run(frames=frames, script=script(*OPENING))
        battle = run.state["battle"]
        if run.state["scene"] == "PlayScene" and battle["sceneStep"] == 0 and battle["readyTimer"] <= 0:
            return frames
    check(False, "the fight never began")


run = new_run()
try:
    fight = fight_begins(run)
    for way in (["minimize", "-focus", "+focus"], ["-focus", "+focus"]):
        run.run(frames=fight + 40, script=script(*OPENING, (fight,), (fight + 5, *way), (fight + 6,)))
        battle = run.state["battle"]
        check(battle["pauseStep"] == 30, f"{way}: no pause menu after the focus came back: {battle}")

    # Shot held while the focus goes: the menu waits until shot is let go.
    run.run(frames=fight + 60, script=script(*OPENING, (fight, "Z"), (fight + 5, "Z", "-focus", "+focus"),
                                             (fight + 30, "Z"), (fight + 50,)))
    battle = run.state["battle"]
    check(0 < battle["pauseStep"] <= 12, f"the menu did not wait for shot to be let go: {battle}")

    # On the menu (NO chosen): Alt+Enter switches to a window; the menu stays, its cursor where it
    # was, and Enter, still held after Alt was let go, decided nothing.
    steps = [*OPENING, (fight,), *tap(fight + 2, "Escape"), (fight + 40, "Left_Alt"), (fight + 41, "Left_Alt", "Return"),
             (fight + 45, "Return"), (fight + 50,)]
    run.run(frames=fight + 60, script=script(*steps), args=["/d"])
    battle = run.state["battle"]
    check(battle["pauseStep"] == 30 and battle["pauseCursor"] == 1, f"the menu moved: {battle}")
    stored = run.reg("get", "bWindowed").stdout
    check(stored.startswith("REG_DWORD") and stored.strip().endswith("(1)"), f"Alt+Enter did not switch: {stored}")
    check("ウィンドウモードへ切り替えます。" in run.log(), "no switch in the log")
finally:
    run.close()
print("ok")
