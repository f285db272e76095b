"""kvmusic scramble / pcm against files made here; oggdec is the reference decoder when present."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

TOOL = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


def make_wave(path, channels, width, frames, rate=44100):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        if width == 2:
            w.writeframes(b"".join(struct.pack("<h", (i * 37) % 30000 - 15000) for i in range(frames * channels)))
        else:
            w.writeframes(bytes((i * 7) % 256 for i in range(frames * channels)))


def pcm_of(path):
    with wave.open(path, "rb") as w:
        return w.readframes(w.getnframes())


with tempfile.TemporaryDirectory() as d:
    p = lambda name: os.path.join(d, name)

    # The key: scrambling zeros shows it; one key for every byte, not the data pack's.
    open(p("zeros"), "wb").write(bytes(64))
    check(run("scramble", p("zeros"), p("key")).returncode == 0, "scramble zeros")
    key = open(p("key"), "rb").read()
    check(len(set(key)) == 1 and key[0] not in (0, 0xA7), "one music key, not 0 and not the pack key")

    make_wave(p("s16.wav"), 2, 2, 5000)
    check(run("scramble", p("s16.wav"), p("s16.m")).returncode == 0, "scramble wave")
    plain, scrambled = open(p("s16.wav"), "rb").read(), open(p("s16.m"), "rb").read()
    check(bytes(b ^ key[0] for b in plain) == scrambled, "every byte XORed with the key")
    run("scramble", p("s16.m"), p("again.wav"))
    check(open(p("again.wav"), "rb").read() == plain, "scrambling twice gives the file back")

    r = run("pcm", p("s16.m"), p("s16.raw"))
    check(r.returncode == 0, "pcm of .m")
    check("length 5000 frames" in r.stdout and "2 channels 44100 Hz 16 bits" in r.stdout, "format and length printed")
    check(open(p("s16.raw"), "rb").read() == pcm_of(p("s16.wav")), ".m decodes to its PCM")

    r = run("pcm", p("s16.m"), p("part.raw"), "--seek", "1000", "--frames", "300")
    check(r.returncode == 0 and open(p("part.raw"), "rb").read() == pcm_of(p("s16.wav"))[4000:4000 + 1200],
          "--seek and --frames")
    check(run("pcm", p("s16.m"), p("x.raw"), "--seek", "5001").returncode == 1, "seek past the end refused")

    make_wave(p("m8.wav"), 1, 1, 100, 22050)
    run("scramble", p("m8.wav"), p("m8.m"))
    r = run("pcm", p("m8.m"), p("m8.raw"))
    wide = b"".join(struct.pack("<h", (b - 128) * 256) for b in pcm_of(p("m8.wav")))
    check(r.returncode == 0 and open(p("m8.raw"), "rb").read() == wide, "8-bit sound widened to 16 bits")

    check(run("pcm", p("s16.wav"), p("x.raw")).returncode == 1, "a name not ending in .m/.mx refused")
    shutil.copy(p("s16.wav"), p("plain.m"))
    check(run("pcm", p("plain.m"), p("x.raw")).returncode == 1, "unscrambled .m refused")
    check(run("pcm", p("missing.mx"), p("x.raw")).returncode == 1, "missing file")
    check(run("frobnicate").returncode == 2, "unknown command")
    check(run("pcm", p("s16.m"), p("x.raw"), "--frames", "ten").returncode == 2, "bad number")

    if shutil.which("oggenc") and shutil.which("oggdec"):
        make_wave(p("long.wav"), 2, 2, 60000)
        subprocess.run(["oggenc", "-Q", "-q", "3", p("long.wav"), "-o", p("long.ogg")], check=True)
        subprocess.run(["oggdec", "-Q", "-R", "-o", p("ref.raw"), p("long.ogg")], check=True)
        run("scramble", p("long.ogg"), p("long.mx"))
        r = run("pcm", p("long.mx"), p("long.raw"))
        check(r.returncode == 0 and "length 60000 frames" in r.stdout, "pcm of .mx")
        check(open(p("long.raw"), "rb").read() == open(p("ref.raw"), "rb").read(), ".mx decodes as oggdec does")
        r = run("pcm", p("long.mx"), p("tail.raw"), "--seek", "12345", "--frames", "1000")
        check(open(p("tail.raw"), "rb").read() == open(p("ref.raw"), "rb").read()[12345 * 4:13345 * 4],
              "sample-exact seek in .mx")

print("kvmusic:", "all checks passed" if not failures else f"{len(failures)} failed")
sys.exit(1 if failures else 0)
