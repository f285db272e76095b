"""Tests of the picture build scripts: keying of PIX_ pictures, the missing-picture check, the
contact sheet and the pack check.

usage: python3 test_picture_build.py SOURCE_DIR RSVG_CONVERT
"""
import io
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = None
RSVG = None


def scripts():
    return os.path.join(SOURCE_DIR, "cmake", "content")


def run(*args):
    return subprocess.run([sys.executable] + list(args), capture_output=True, text=True)


class KeyedBitmap(unittest.TestCase):
    def test_edges_never_blend_into_the_key(self):
        from PIL import Image

        sys.path.insert(0, scripts())
        import pictures_render

        img = Image.new("RGBA", (5, 1))
        img.putdata([(0, 0, 0, 0),          # empty: key
                     (255, 0, 0, 100),      # less than half covered: key
                     (255, 0, 0, 200),      # mostly covered: red over the outline colour
                     (0, 255, 0, 255),      # opaque pure green: must stay visible
                     (10, 200, 30, 255)])   # other greens stay as they are
        with tempfile.TemporaryDirectory() as tmp:
            src, dst = os.path.join(tmp, "in.png"), os.path.join(tmp, "out.bmp")
            img.save(src)
            pictures_render.keyed_bmp(src, dst)
            out = Image.open(dst)
            self.assertEqual(out.mode, "RGB")
            px = list(out.getdata())
        self.assertEqual(px[0], (0, 255, 0))
        self.assertEqual(px[1], (0, 255, 0))
        self.assertNotEqual(px[2], (0, 255, 0))
        self.assertGreater(px[2][0], 150)
        self.assertLess(px[2][1], 60)
        self.assertEqual(px[3], (0, 254, 0))
        self.assertEqual(px[4], (10, 200, 30))

    def test_a_real_boss_source_renders_keyed(self):
        from PIL import Image

        svg = os.path.join(SOURCE_DIR, "assets", "pictures", "svg", "PIX_BOSS3A.svg")
        with tempfile.TemporaryDirectory() as tmp:
            dst = os.path.join(tmp, "PIX_BOSS3A.bmp")
            r = run(os.path.join(scripts(), "pictures_render.py"), RSVG, svg, dst)
            self.assertEqual(r.returncode, 0, r.stderr)
            out = Image.open(dst)
            self.assertEqual((out.mode, out.size), ("RGB", (80, 80)))
            self.assertEqual(out.getpixel((0, 0)), (0, 255, 0))
            self.assertNotEqual(out.getpixel((40, 40)), (0, 255, 0))
            self.assertFalse(os.path.exists(dst + ".part"))

    def test_a_broken_source_fails_without_leaving_a_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            svg = os.path.join(tmp, "PIC_BROKEN.svg")
            with open(svg, "w") as f:
                f.write("<svg")
            dst = os.path.join(tmp, "out", "PIC_BROKEN.png")
            r = run(os.path.join(scripts(), "pictures_render.py"), RSVG, svg, dst)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn("PIC_BROKEN.svg", r.stderr)
            self.assertFalse(os.path.exists(dst))


class MissingPictures(unittest.TestCase):
    def setUp(self):
        from PIL import Image

        self.tmp = tempfile.TemporaryDirectory()
        t = self.tmp.name
        self.svg = os.path.join(t, "svg")
        self.dir = os.path.join(t, "render")
        os.makedirs(self.svg)
        os.makedirs(self.dir)
        for name in ("PIC_A", "PIX_B", "PIC_EXTRA"):
            open(os.path.join(self.svg, name + ".svg"), "w").close()
        Image.new("RGBA", (12, 8), (255, 255, 255, 255)).save(os.path.join(self.dir, "PIC_A.png"))
        Image.new("RGBA", (4, 4)).save(os.path.join(self.dir, "PIC_EXTRA.png"))
        # A render whose source was deleted must not reach the pack.
        Image.new("RGBA", (4, 4)).save(os.path.join(self.dir, "PIC_GONE.png"))
        self.required = os.path.join(t, "required.txt")
        with open(self.required, "w") as f:
            f.write("# comment\n\nPIC_A\nPIX_B\n")
        self.sheet = os.path.join(t, "sheet.png")

    def tearDown(self):
        self.tmp.cleanup()

    def sheet_step(self):
        return run(os.path.join(scripts(), "pictures_check.py"), "sheet", "--svg", self.svg,
                   "--dir", self.dir, "--required", self.required, "--sheet", self.sheet)

    def test_a_missing_picture_fails_by_name_and_stale_renders_go(self):
        r = self.sheet_step()
        self.assertEqual(r.returncode, 1)
        self.assertIn("PIX_B", r.stderr)
        self.assertNotIn("PIC_A\n", r.stderr)
        self.assertFalse(os.path.exists(self.sheet))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "PIC_GONE.png")))

    def test_complete_set_gives_a_sheet_with_every_picture(self):
        from PIL import Image

        img = Image.new("RGB", (6, 6), (0, 255, 0))
        img.putpixel((3, 3), (200, 10, 10))
        img.save(os.path.join(self.dir, "PIX_B.bmp"))
        r = self.sheet_step()
        self.assertEqual(r.returncode, 0, r.stderr)
        sheet = Image.open(self.sheet)
        self.assertGreater(sheet.size[1], 40)
        # Built twice, the sheet is the same byte for byte.
        with open(self.sheet, "rb") as f:
            first = f.read()
        self.assertEqual(self.sheet_step().returncode, 0)
        with open(self.sheet, "rb") as f:
            self.assertEqual(f.read(), first)

    def test_pack_check_names_entries_missing_from_the_pack(self):
        fake = os.path.join(self.tmp.name, "fake_kvpack.py")
        with open(fake, "w") as f:
            f.write("import sys\nprint('PIC_A 10 15')\n")
        os.chmod(fake, 0o755)
        pack = os.path.join(self.tmp.name, "pack.dat")
        open(pack, "wb").close()
        kvpack = os.path.join(self.tmp.name, "kvpack")
        with open(kvpack, "w") as f:
            f.write("#!/bin/sh\nexec %s %s \"$@\"\n" % (sys.executable, fake))
        os.chmod(kvpack, 0o755)
        r = run(os.path.join(scripts(), "pictures_check.py"), "pack", "--kvpack", kvpack,
                "--pack", pack, "--required", self.required)
        self.assertEqual(r.returncode, 1)
        self.assertIn("PIX_B", r.stderr)
        self.assertFalse(os.path.exists(pack))


class RequiredList(unittest.TestCase):
    def test_every_loaded_picture_has_a_source(self):
        pictures = os.path.join(SOURCE_DIR, "assets", "pictures")
        names = [l.strip() for l in open(os.path.join(pictures, "required_pictures.txt"))
                 if l.strip() and not l.startswith("#")]
        self.assertEqual(len(names), len(set(names)))
        self.assertIn("PIC_COUNTERSHOT_1_03", names)
        missing = [n for n in names if not os.path.exists(os.path.join(pictures, "svg", n + ".svg"))]
        self.assertEqual(missing, [])


if __name__ == "__main__":
    SOURCE_DIR, RSVG = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]])
