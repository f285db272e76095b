#!/usr/bin/env python3
"""cmake --install into a temporary DESTDIR, made read-only, then the installed game run with a
fresh home: it finds its data, logs under XDG_STATE_HOME with /d, and writes nothing below its
prefix nor in the folder it was started from, even with SDL's disk audio driver (which writes into
the working folder) and as root. (With the dummy video driver the window never gains
the focus, so the game idles in its frame loop: the run ends once the log shows it got there.)"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installed  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()

    top = tempfile.mkdtemp(prefix="kestovar-install-")
    player = installed.Player()
    problems = []
    try:
        installed.install(args.cmake, args.build, top, "/usr")
        prefix = os.path.join(top, "usr")
        files = installed.listing(prefix)
        programs = {n for n in files if n.startswith("bin/") and not n.endswith("/")}
        if programs != {"bin/kestovar", "bin/kestovar-reg"}:
            problems.append("bin/ holds %s" % sorted(programs))
        data = {"share/kestovar/" + n for n in ("kvdata01_trial.dat", "kvdata02.dat", "kvicon.png", "kvlauncher.png")}
        for n in range(3, 7):
            if os.path.exists(os.path.join(args.build, "kvdata%02d.m" % n)):
                data |= {"share/kestovar/kvdata%02d.m" % n, "share/kestovar/kvdata%02d.mx" % n}
        if not data <= files:
            problems.append("data files missing: %s" % sorted(data - files))

        installed.set_writable(top, False)
        before = installed.snapshot(top)

        # The installed settings tool writes the player's store: no launcher to wait in.
        tool = player.run_tool(os.path.join(prefix, "bin", "kestovar-reg"), "set", "noOpeningDialog", "REG_DWORD", "1")
        if tool.returncode != 0:
            problems.append("kestovar-reg failed: %s" % tool.stderr.decode(errors="replace"))
        if not os.path.isfile(os.path.join(player.config, "kestovar", "registry.sqlite3")):
            problems.append("the settings store is not in XDG_CONFIG_HOME/kestovar")

        program = os.path.join(prefix, "bin", "kestovar")
        problems += installed.check_started_with_its_data(player, program)
        # The Debian games folder's link runs the same program with the same data.
        os.remove(player.log_path())
        problems += installed.check_started_with_its_data(player, os.path.join(prefix, "games", "kestovar"))
        # SDL's disk audio driver writes its sound into the working folder: never the data folder
        # (root writes there whatever its permissions say), never where the game was started.
        os.remove(player.log_path())
        player.env["SDL_AUDIODRIVER"] = "disk"
        problems += installed.check_started_with_its_data(player, program)
        if not os.path.isfile(os.path.join(player.state, "kestovar", "sdlaudio.raw")):
            problems.append("the disk audio driver's file is not in the player's own folder")
        player.env["SDL_AUDIODRIVER"] = "dummy"

        after = installed.snapshot(top)
        if after != before:
            changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
            problems.append("written below the prefix: %s" % changed[:10])
        if os.listdir(player.cwd):
            problems.append("written in the working folder: %s" % os.listdir(player.cwd))
    finally:
        installed.set_writable(top, True)
        shutil.rmtree(top, ignore_errors=True)
        shutil.rmtree(player.root, ignore_errors=True)
    return installed.report(problems)


if __name__ == "__main__":
    sys.exit(main())
