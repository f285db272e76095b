#!/usr/bin/env python3
"""Writes the SVG sources of the picture pack into svg/.

The sources are committed; run this (Debian's python3 with python3-pil, for measuring text)
after changing a drawing here, then look at the contact sheet the build writes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen"))

import common  # noqa: E402

MODULES = ["lettering", "ui", "effects", "backgrounds", "heroine", "bosses"]


def main():
    only = sys.argv[1:]
    for name in MODULES:
        if only and name not in only:
            continue
        try:
            module = __import__(name)
        except ModuleNotFoundError as err:
            if err.name != name:
                raise
            continue
        module.make()
    print("wrote %d pictures into %s" % (len(common.written()), common.OUT_DIR))


if __name__ == "__main__":
    main()
