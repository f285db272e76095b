"""Damaged or missing input on the whole program: each gives its defined outcome, never a crash,
and the stored settings and ranking survive."""
import os
import resource
import sqlite3

from damaged import BUILD, Run, UnprivilegedRun, garbage, own_copy, overwrite, pack_directory, read, truncate
from headless import check

PICTURES = "kvdata01_trial.dat"
PICTURE_PACK_BROKEN = ("ピクチャーデータの読み込みに失敗。kvdata01_trial.datが壊れている可能性があります。"
                       "再インストールしてください。(errno=0010)")
PICTURE_INVALID = "D3DXERR_INVALIDDATA:データが無効(errno=0014)"
KEY = "Software\\TalbrenWorks\\kestovarTrial\\CurrentVersion"
# A ranking with something in every course's first slot: 1080 bytes, recognisable after the run.
RANKING = bytes((i * 37 + 11) & 0xFF for i in range(1080))


def store(run, values):
    """Writes (name, type, data) rows straight into the registry database, types and sizes that
    the game never writes included."""
    db = sqlite3.connect(run.registry)
    db.execute("CREATE TABLE IF NOT EXISTS registry_values (key_path TEXT NOT NULL COLLATE NOCASE,"
               " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
               " PRIMARY KEY (key_path, name))")
    for name, kind, data in values:
        db.execute("INSERT OR REPLACE INTO registry_values VALUES (?, ?, ?, ?)", (KEY, name, kind, data))
    db.commit()
    db.close()


def stored(run, name):
    db = sqlite3.connect(run.registry)
    row = db.execute("SELECT type, data FROM registry_values WHERE key_path = ? AND name = ?", (KEY, name)).fetchone()
    db.close()
    return row


def ranking_bytes(state):
    import struct
    return b"".join(struct.pack("<Ihh", *entry) for entry in state["ranking"])


REG_SZ, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_NONE = 1, 3, 4, 5, 0

# --- The picture pack -------------------------------------------------------------------------
# Missing, cut inside its directory, or with a wrong signature: the logo cannot be loaded, the
# program says why and ends with code 0 before its first frame, and writes no ranking.

def picture_pack_case(damage, message):
    run = Run()
    store(run, [("scoredata", REG_BINARY, RANKING)])
    damage(run)
    state = run.run(frames=60, args=["/d"])
    check(run.returncode == 0, f"exit code {run.returncode}")
    check(state["frames"] == 0, f"{state['frames']} frames ran on a broken picture pack")
    check(message in run.stderr, f"message box: {run.stderr!r}")
    check(message in run.log(), "the message is logged too")
    check(stored(run, "scoredata") == (REG_BINARY, RANKING), "ranking changed")
    run.close()


picture_pack_case(lambda run: os.remove(run.path(PICTURES)), PICTURE_PACK_BROKEN)
picture_pack_case(lambda run: truncate(own_copy(run, PICTURES), 100), PICTURE_PACK_BROKEN)
picture_pack_case(lambda run: overwrite(own_copy(run, PICTURES), 10, b"\x1c"), PICTURE_PACK_BROKEN)


def garble_logo(run):
    path = own_copy(run, PICTURES)
    size, offset = pack_directory(path)["PIC_LOADING_TALBRENLOGO_COLOR"]
    overwrite(path, offset, garbage(min(size, 64)))


picture_pack_case(garble_logo, PICTURE_INVALID)
print("ok: picture pack missing, cut short, wrong signature, logo garbled")

# Cut short after the logo's pictures: the game runs on, and only pictures whose data lay beyond
# the cut fail to load.
run = Run()
path = own_copy(run, PICTURES)
entries = pack_directory(path)
logo_end = max(sum(entries[name]) for name in ("PIC_LOADING_BACK", "PIC_LOADING_TALBRENLOGO_COLOR"))
cut = max(logo_end, (logo_end + os.path.getsize(path)) // 2)
truncate(path, cut)
state = run.run(frames=400, script="1 Z\n2 -\n", args=["/D"])
check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr}")
check(state["frames"] == 400, f"frames {state['frames']}")
log = run.log().split("\r\n")
failed = {log[i + 1].split("] ", 1)[1] for i, line in enumerate(log[:-1])
          if line.endswith("以下のピクチャデータを取得しようとして失敗しました：")}
beyond = {name for name, (size, offset) in entries.items() if offset + size > cut}
check(failed <= beyond, f"pictures failed that lay before the cut: {sorted(failed - beyond)}")
run.close()
print("ok: picture pack cut after the logo")

# --- The sound pack ----------------------------------------------------------------------------
# Missing, cut short or with an effect garbled: each missing effect is named in a box, the game
# goes silent and runs on to the title with everything else as usual.
SOUNDS = "kvdata02.dat"
SILENT = "サウンドのロードに失敗。音なしモードで起動します"


def garble_effect(run):
    path = own_copy(run, SOUNDS)
    size, offset = pack_directory(path)["WAV_DAMAGE"]
    overwrite(path, offset, garbage(min(size, 48), seed=7))


for damage, missing in ((lambda run: os.remove(run.path(SOUNDS)), 21),
                        (lambda run: truncate(own_copy(run, SOUNDS), 40), 21),
                        (garble_effect, 0)):
    run = Run()
    if not os.path.exists(run.path(SOUNDS)):
        print("skipped: no sound pack in this build")
        run.close()
        break
    damage(run)
    state = run.run(frames=300, args=["/d"])
    check(run.returncode == 0 and state["frames"] == 300, f"exit {run.returncode}, frames {state['frames']}")
    check(state["scene"] == "TitleScene", f"scene {state['scene']}")
    check(run.stderr.count("」が見つかりません。") == missing, f"boxes: {run.stderr!r}")
    check(SILENT in run.log(), "silent mode not logged")
    check("アプリケーションを終了します" in run.log(), "no orderly end")
    run.close()
else:
    print("ok: sound pack missing, cut short, one effect garbled")

# --- The window icon ---------------------------------------------------------------------------
# Garbled, cut short, or claiming a size no memory holds: the desktop's default icon, and the game
# as always.
def png(width, height):
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    pixels = zlib.compress(b"\0" + b"\x80" * 4)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


real_icon = read(os.path.join(BUILD, "kvicon.png")) if os.path.exists(os.path.join(BUILD, "kvicon.png")) else png(32, 32)
for icon in (garbage(3000, seed=3), real_icon[:len(real_icon) // 2], png(60000, 60000), png(1, 1)):
    run = Run()
    with open(run.path("kvicon.png"), "wb") as f:
        f.write(icon)
    state = run.run(frames=30, script="1 Z\n2 -\n")
    check(run.returncode == 0 and state["frames"] == 30, f"icon of {len(icon)} bytes: exit {run.returncode}, {run.stderr}")
    run.close()
# No run so far may have taken what the oversized icon claims (14 GB).
peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
check(peak_kb < 1024 * 1024, f"a run took {peak_kb // 1024} MB")
print("ok: window icon garbled, cut short, too large")

# --- The registry ------------------------------------------------------------------------------
# Read-only, or locked by another program for the whole run: defaults, a normal run, and the file
# exactly as it was.
for kind in ("read-only", "locked"):
    run = UnprivilegedRun()
    store(run, [("scoredata", REG_BINARY, RANKING), ("enable_debug_write", REG_DWORD, b"\1\0\0\0")])
    before = read(run.registry)
    holder = None
    if kind == "read-only":
        os.chmod(run.registry, 0o444)
        os.chmod(run.side, 0o555)
    else:
        run.give(run.registry)
        holder = sqlite3.connect(run.registry, isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
    state = run.run(frames=60)
    if holder:
        holder.execute("ROLLBACK")
        holder.close()
    check(run.returncode == 0 and state["frames"] == 60, f"{kind}: exit {run.returncode}, {state['frames']} frames")
    check(not any(any(entry) for entry in state["ranking"]), f"{kind}: ranking read from an unusable store")
    check(not os.path.exists(run.path("kestovarTrial.log")), f"{kind}: stored log switch used")
    check("settings not read" in run.stderr, f"{kind}: no word on the terminal: {run.stderr!r}")
    check(read(run.registry) == before, f"{kind}: the database was changed")
    run.close()
print("ok: read-only and locked registry")

# A database damaged inside (a page of its table overwritten): seen as damaged, defaults, and the
# file left exactly as it was for whoever can mend it.
run = Run()
store(run, [("scoredata", REG_BINARY, RANKING)])
damaged = bytearray(read(run.registry))
page = int.from_bytes(damaged[16:18], "big")
damaged[page + 8:page + 40] = b"\xee" * 32
with open(run.registry, "wb") as f:
    f.write(damaged)
state = run.run(frames=60)
check(run.returncode == 0 and state["frames"] == 60, f"damaged database: exit {run.returncode}")
check("damaged" in run.stderr, f"damaged database: {run.stderr!r}")
check(not any(any(entry) for entry in state["ranking"]), "ranking read from a damaged database")
check(read(run.registry) == bytes(damaged), "the damaged database was changed")
run.close()
print("ok: database damaged inside")

# Values of types and sizes the game never writes. Each case: the stored values, then what the
# run must show.
cases = [
    # A ranking shorter than its block fills the block's start; the rest stays empty and the whole
    # block goes back at exit, the short part unchanged.
    ([("scoredata", REG_BINARY, RANKING[:20])],
     lambda run, state: ranking_bytes(state) == RANKING[:20] + bytes(1060)
     and stored(run, "scoredata") == (REG_BINARY, RANKING[:20] + bytes(1060))),
    # A block that is too long is not read at all.
    ([("scoredata", REG_BINARY, RANKING + b"\xff")], lambda run, state: ranking_bytes(state) == bytes(1080)),
    # A ranking stored as text is data all the same.
    ([("scoredata", REG_SZ, b"12345\0")], lambda run, state: ranking_bytes(state)[:6] == b"12345\0"),
    # The log switch as text, big-endian, one byte, or a level in its low byte.
    ([("enable_debug_write", REG_SZ, b"1\0")], lambda run, state: "[oplogo]" in run.log()),
    ([("enable_debug_write", REG_DWORD_BIG_ENDIAN, b"\0\0\0\1")], lambda run, state: "[oplogo]" in run.log()),
    ([("enable_debug_write", REG_BINARY, b"\1")], lambda run, state: "[oplogo]" in run.log()),
    ([("enable_debug_write", REG_DWORD, b"\2\1\0\0")], lambda run, state: "以下のリソースは読み込みます：" in run.log()),
    # Not numbers, or of no usable type: no log.
    ([("enable_debug_write", REG_SZ, b"1x\0")], lambda run, state: run.log() == ""),
    ([("enable_debug_write", REG_NONE, b"\1\0\0\0")], lambda run, state: run.log() == ""),
    ([("enable_debug_write", 77, b"\1\0\0\0")], lambda run, state: run.log() == ""),
    # The window mode as text: on, so F1 switches to full screen and stores 0 as a DWORD.
    ([("bWindowed", REG_SZ, b"1\0"), ("enable_debug_write", REG_DWORD, b"\1\0\0\0")],
     lambda run, state: "フルスクリーンモードへ切り替えます。" in run.log()
     and stored(run, "bWindowed") == (REG_DWORD, b"\0\0\0\0")),
    # Buttons too long, ProgramFile of a foreign type: nothing to see but a normal run, and
    # ProgramFile rewritten as a string.
    ([("Buttons", REG_BINARY, bytes(range(40))), ("ProgramFile", REG_DWORD, b"\1\0\0\0")],
     lambda run, state: stored(run, "ProgramFile")[0] == REG_SZ
     and stored(run, "Buttons") == (REG_BINARY, bytes(range(40)))),
]
for values, holds in cases:
    run = Run()
    store(run, values)
    state = run.run(frames=30, script="10 F1\n11 -\n")
    check(run.returncode == 0 and state["frames"] == 30, f"{values}: exit {run.returncode}, {run.stderr}")
    check(holds(run, state), f"stored {values}")
    run.close()
print("ok: values of the wrong types and sizes")

# --- An unwritable program folder --------------------------------------------------------------
# The log and the screenshots are skipped without a word; the game and the registry work.
for args in (["/d"], ["/B"]):
    run = UnprivilegedRun()
    os.chmod(run.folder, 0o555)
    before = sorted(os.listdir(run.folder))
    state = run.run(frames=60, script="30 F4\n31 -\n", args=args)
    check(run.returncode == 0 and state["frames"] == 60, f"{args}: exit {run.returncode}, {run.stderr}")
    check(sorted(os.listdir(run.folder)) == before,
          f"{args}: something was written into the program folder: {os.listdir(run.folder)}")
    check(stored(run, "scoredata") is not None, f"{args}: ranking not stored")
    run.close()
print("ok: unwritable program folder")
