"""Music room: titles, the fade-out and start of the chosen track, the way back to the title."""
from headless import check
from menu_support import TITLE_READY, new_run, script, tags, tap, track_starts

# Title: two downs to MUSICROOM, decide; the title fades out in 51 frames, the room fades in in 17.
ROOM = TITLE_READY + 20 + 51 + 17 + 5


def to_room():
    return (tap(TITLE_READY + 2, "Down") + tap(TITLE_READY + 8, "Down") + tap(TITLE_READY + 14, "Z"))


def run(steps, frames, nobgm=False):
    r = new_run()
    if nobgm:
        r.reg("set", "NoBGM", "REG_DWORD", "1")
    try:
        r.run(frames=frames, script=script(*steps), args=["/d"])
        return r.state, r.log()
    finally:
        r.close()


# 1. Choose "synergy", wait for the fade, go back: the title restarts its own track (param 1).
steps = to_room() + tap(ROOM, "Down") + tap(ROOM + 6, "Down") + tap(ROOM + 12, "Z") + tap(ROOM + 100, "Escape")
state, log = run(steps, ROOM + 100 + 51 + 30)
check(tags(log) == ["[title]", "[music room]", "[title]"], f"scenes: {tags(log)}")
check(track_starts(log) == [0, 2, 0], f"tracks: {track_starts(log)}")
check(state["scene"] == "TitleScene", f"back on the title: {state['scene']}")

# 2. A second choice while the first fades: only the second track starts.
steps = (to_room() + tap(ROOM, "Down") + tap(ROOM + 6, "Z") + tap(ROOM + 20, "Down") + tap(ROOM + 26, "Z")
         + tap(ROOM + 140, "Escape"))
state, log = run(steps, ROOM + 140 + 51 + 30)
check(track_starts(log) == [0, 2, 0], f"pending track replaced: {track_starts(log)}")

# 3. Leaving with the title's track playing keeps it (param 2): no new start.
steps = to_room() + tap(ROOM, "Down") + tap(ROOM + 6, "Up") + tap(ROOM + 12, "Escape")
state, log = run(steps, ROOM + 12 + 51 + 30)
check(tags(log) == ["[title]", "[music room]", "[title]"], f"scenes: {tags(log)}")
check(track_starts(log) == [0], f"title track kept: {track_starts(log)}")

# 4. "Crimea" chosen again and given time to restart: still the title's track, kept.
steps = to_room() + tap(ROOM, "Z") + tap(ROOM + 90, "Escape")
state, log = run(steps, ROOM + 90 + 51 + 30)
check(track_starts(log) == [0, 0], f"Crimea restarted once, then kept: {track_starts(log)}")

# 5. Cancel before that restart: the title starts its track again.
steps = to_room() + tap(ROOM, "Z") + tap(ROOM + 8, "Escape")
state, log = run(steps, ROOM + 8 + 51 + 30)
check(track_starts(log) == [0, 0], f"title restarts its track: {track_starts(log)}")

# 6. Without music the room works silently and returns to the title.
steps = to_room() + tap(ROOM, "Down") + tap(ROOM + 6, "Z") + tap(ROOM + 100, "Escape")
state, log = run(steps, ROOM + 100 + 51 + 30, nobgm=True)
check(tags(log) == ["[title]", "[music room]", "[title]"], f"scenes without music: {tags(log)}")
check(track_starts(log) == [], f"no track started: {track_starts(log)}")
check(state["scene"] == "TitleScene", f"back on the title: {state['scene']}")
print("ok")
