"""A system without a font that can draw Japanese: the game says so in English, naming the
package to install, and ends, instead of drawing boxes; in English it plays on."""
import os
import subprocess

from headless import BUILD, Run, check

run = Run()
# The compiled catalogs beside the program, as in the build folder: English can be chosen.
os.symlink(os.path.join(BUILD, "locale"), run.path("locale"))
fonts = run.path("fontconfig")
os.makedirs(fonts)
# A fontconfig that knows only DejaVu (no Japanese glyphs), with a cache of its own.
with open(os.path.join(fonts, "fonts.conf"), "w") as f:
    f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
            '  <dir>/usr/share/fonts/truetype/dejavu</dir>\n'
            f'  <cachedir>{fonts}/cache</cachedir>\n</fontconfig>\n')
env = dict(os.environ, FONTCONFIG_FILE=os.path.join(fonts, "fonts.conf"))
if not os.path.isdir("/usr/share/fonts/truetype/dejavu"):
    print("FAILED: fonts-dejavu-core is needed for this test")
    raise SystemExit(1)


def play(language):
    proc = subprocess.run([os.path.join(BUILD, "kestovar-headless"), "--dir", run.folder, "--registry", run.registry,
                           "--frames", "200"], env=dict(env, LANGUAGE=language), capture_output=True, timeout=300)
    return proc.returncode, proc.stderr.decode("utf-8", "replace")


code, err = play("")
check(code != 0, f"the game went on without a Japanese font (exit code {code})")
check("font that can draw Japanese" in err and "fonts-ipafont-gothic" in err, f"message: {err!r}")
check(err.isascii(), f"the message is not plain English: {err!r}")
code, err = play("en")
check(code == 0, f"in English the game did not run: exit code {code}: {err}")
run.close()
print("ok")
