"""Start-up through the opening logo to the title, and an orderly end with a log."""
from headless import Run, check

run = Run()
state = run.run(frames=300, args=["/d"])
check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr}")
check(state["frames"] == 300, f"frames {state['frames']}")
check(state["scene"] == "TitleScene", f"scene {state['scene']}")
check(len(state["ranking"]) == 135, "ranking records")
log = run.log()
for line in ["[oplogo]", "メッセージループを開始します", "アプリケーションを終了します"]:
    check(line in log, f"log line {line!r}")
check(log.startswith("KESTOVAR 体験版 Starting... ["), "log header")
run.close()
print("ok")

# Shot held from the first frame skips the logo: one frame of fade in at alpha 0, then the title.
for frames, scene in ((2, "OpeningLogoScene"), (3, "TitleScene")):
    run = Run()
    state = run.run(frames=frames, script="1 Z\n")
    check(state["scene"] == scene, f"after {frames} frames with Z held: {state['scene']}")
    run.close()
print("ok")
