#!/usr/bin/env python3
"""The installed desktop entry, AppStream metadata, icons and manual page pass the tools a
distribution checks them with, and the desktop entry, metadata and icons agree on one id."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installed  # noqa: E402

APP_ID = "com.talbrenworks.Kestovar"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    tools = ("desktop-file-validate", "appstreamcli", "man")
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("SKIP: missing", " ".join(missing))
        return installed.SKIP

    top = tempfile.mkdtemp(prefix="kestovar-desktop-")
    problems = []
    try:
        installed.install(args.cmake, args.build, top, "/usr")
        share = os.path.join(top, "usr", "share")
        files = installed.listing(share)
        wanted = {"applications/%s.desktop" % APP_ID, "metainfo/%s.metainfo.xml" % APP_ID,
                  "icons/hicolor/scalable/apps/%s.svg" % APP_ID, "man/man6/kestovar.6.gz",
                  "doc/kestovar/copyright", "doc/kestovar/README.md"}
        wanted |= {"icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in (32, 48, 64, 128, 256)}
        if not wanted <= files:
            problems.append("not installed: %s" % sorted(wanted - files))

        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        run = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        if run.returncode != 0 or run.stdout.strip() or run.stderr.strip():
            problems.append("desktop-file-validate: " + run.stdout + run.stderr)
        with open(desktop, encoding="utf-8") as f:
            entry = f.read().splitlines()
        for key in ("Name[ja]=", "Comment[ja]=", "Icon=%s" % APP_ID, "Exec=kestovar",
                    "Categories=Game;ArcadeGame;", "Keywords=", "StartupWMClass=kestovar"):
            if not any(line.startswith(key) for line in entry):
                problems.append("desktop entry lacks " + key)

        # The whole tree: the metadata, and its launchable's desktop entry and icon.
        run = subprocess.run(["appstreamcli", "validate-tree", "--no-net", os.path.join(top, "usr")],
                             capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("appstreamcli validate-tree: " + run.stdout + run.stderr)
        metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        run = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("appstreamcli validate: " + run.stdout + run.stderr)

        page = os.path.join(share, "man", "man6", "kestovar.6.gz")
        env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8")
        run = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
        if run.returncode != 0 or run.stderr.strip():
            problems.append("man --warnings: " + run.stderr)
        for needed in ("KESTOVAR_DATA_DIR", "XDG_STATE_HOME", "kestovar-reg", "/d", "--replay", "--help"):
            if needed not in run.stdout:
                problems.append("the manual page does not mention " + needed)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return installed.report(problems)


if __name__ == "__main__":
    sys.exit(main())
