"""STORY on NORMAL wins stage 1; the ranking then offers stage 1 and starts a game from it."""
import os

from headless import check
from menu_support import TITLE_READY, new_run, script, tags, tap

NORMAL_STAGE1 = (1 * 9 + 0) * 5  # first record of (course NORMAL, stage 1) in the state's ranking
R = TITLE_READY
RANKING_READY = R + 8 + 51 + 17 + 5  # after choosing RANKING: the title fades out, the ranking in


def play_stage1(run):
    # STORY, then NORMAL (the cursor's place when the course select opens); then the shot button
    # on every other frame advances the conversations one line per press and fires volleys.
    start = R + 40
    frames = 4000
    steps = tap(R + 2, "Z") + tap(R + 30, "Z")
    for f in range(start, start + frames, 2):
        steps += [(f, "Z"), (f + 1,)]
    run.run(frames=start + frames, script=script(*steps), args=["/d"])
    return run.log()


def ranking_then_shot(run, frames_after=120):
    steps = tap(R + 2, "Down") + tap(R + 8, "Z") + tap(RANKING_READY, "Up") + tap(RANKING_READY + 6, "Z")
    run.run(frames=RANKING_READY + frames_after, script=script(*steps), args=["/d"])
    return run.log()


# A fresh installation: the ranking offers no stage, shot does nothing, cancel goes back.
fresh = new_run()
try:
    log = ranking_then_shot(fresh)
    check(tags(log) == ["[title]", "[ranking]"], f"fresh: shot starts nothing: {tags(log)}")
    check(fresh.state["scene"] == "RankingScene", f"still the ranking: {fresh.state['scene']}")
    steps = tap(R + 2, "Down") + tap(R + 8, "Z") + tap(RANKING_READY, "Escape")
    fresh.run(frames=RANKING_READY + 80, script=script(*steps), args=["/d"])
    check(tags(fresh.log())[-3:] == ["[title]", "[ranking]", "[title]"], f"cancel: {tags(fresh.log())}")
finally:
    fresh.close()

run = new_run()
try:
    log = play_stage1(run)
    lines = log.splitlines()
    stage1 = next((i for i, l in enumerate(lines) if l.endswith("[playgame] stage=1")), None)
    won = next((i for i, l in enumerate(lines) if "ランキング登録完了" in l), None)
    check(stage1 is not None and won is not None and won > stage1, "stage 1 won and entered in the ranking")
    entry = run.state["ranking"][NORMAL_STAGE1]
    check(entry[0] > 0, f"NORMAL stage 1 has a best total: {entry}")

    # The next start: the ranking offers stage 1, and shot starts it.
    os.remove(run.path("kestovarTrial.log"))
    log = ranking_then_shot(run)
    check(tags(log) == ["[title]", "[ranking]", "[playgame] init"], f"stage select: {tags(log)}")
    check(log.splitlines()[-1].endswith("[playgame] stage=1") or "[playgame] stage=1" in log,
          "the game starts at stage 1")
    check(run.state["scene"] not in ("TitleScene", "RankingScene"), f"playing: {run.state['scene']}")
    check(run.state["ranking"][NORMAL_STAGE1] == entry, "the ranking is unchanged by looking at it")
finally:
    run.close()
print("ok")
