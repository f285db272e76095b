"""The headless runner with LANGUAGE=en and the catalogs beside the program: the title's help
line is English and nothing else on the screen changes; the log stays Japanese."""
import os
import struct

from headless import BUILD, check
from menu_support import TITLE_READY, new_run

SHOT = TITLE_READY + 30
HELP_TOP = 440  # the help line is drawn at y 449 in the medium font


def pixels(path):
    """Rows of pixel tuples of a BMP the runner wrote."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bpp, = struct.unpack_from("<H", data, 28)
    step = bpp // 8
    stride = (width * step + 3) & ~3
    rows = []
    for r in range(abs(height)):
        start = offset + r * stride
        rows.append([data[start + x * step:start + x * step + 3] for x in range(width)])
    if height > 0:
        rows.reverse()
    return rows


def run(language):
    r = new_run()
    os.symlink(os.path.join(BUILD, "locale"), r.path("locale"))
    saved = os.environ.get("LANGUAGE")
    os.environ["LANGUAGE"] = language
    try:
        r.run(frames=SHOT + 1, shots=[(SHOT, "title.bmp")], args=["/d"])
        return pixels(r.path("title.bmp")), r.log()
    finally:
        if saved is None:
            del os.environ["LANGUAGE"]
        else:
            os.environ["LANGUAGE"] = saved
        r.close()


ja, ja_log = run("")
en, en_log = run("en")
changed = [(x, y) for y in range(len(ja)) for x in range(len(ja[y])) if ja[y][x] != en[y][x]]
check(changed, "the English help line differs from the Japanese one")
check(all(y >= HELP_TOP for x, y in changed), f"only the help line changes: {[c for c in changed if c[1] < HELP_TOP][:5]}")
for log in (ja_log, en_log):
    check("多重起動チェック" in log and "[title]" in log, "the log is the Japanese one in both languages")
print("ok")
