#!/usr/bin/env python3
"""Renders one picture source (SVG) into the file that goes into the picture pack.

PIC_ pictures become PNG with alpha, exactly as rsvg-convert writes them. PIX_ pictures are
keyed by pure green (0x00FF00) in the game, so they become 24-bit BMP: pixels at least half
covered keep their colour (their soft edge is blended over the outline colour, never over the
key, so no green fringe appears), the rest become the key colour, and an opaque pixel that
happens to be exactly the key is nudged off it so it stays visible.

usage: pictures_render.py RSVG_CONVERT IN.svg OUT.(png|bmp)
"""
import os
import subprocess
import sys
import tempfile

KEY = (0, 255, 0)
EDGE = (10, 14, 34)  # the dark outline colour of characters and bosses


def render_png(rsvg, src, dst):
    subprocess.run([rsvg, "-f", "png", "-o", dst, src], check=True)


def keyed_bmp(png, dst):
    from PIL import Image

    img = Image.open(png).convert("RGBA")
    out = Image.new("RGB", img.size, KEY)
    src = img.load()
    px = out.load()
    for y in range(img.height):
        for x in range(img.width):
            r, g, b, a = src[x, y]
            if a < 128:
                continue
            # rsvg writes straight (not premultiplied) alpha: blend the edge over the outline.
            r = (r * a + EDGE[0] * (255 - a)) // 255
            g = (g * a + EDGE[1] * (255 - a)) // 255
            b = (b * a + EDGE[2] * (255 - a)) // 255
            if (r, g, b) == KEY:
                g = 254
            px[x, y] = (r, g, b)
    out.save(dst, format="BMP")


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    rsvg, src, dst = argv[1:]
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    tmp_dst = dst + ".part"
    try:
        if dst.endswith(".bmp"):
            with tempfile.TemporaryDirectory() as tmp:
                png = os.path.join(tmp, "full.png")
                render_png(rsvg, src, png)
                keyed_bmp(png, tmp_dst)
        else:
            render_png(rsvg, src, tmp_dst)
        os.replace(tmp_dst, dst)
    except subprocess.CalledProcessError as err:
        sys.stderr.write("pictures: rsvg-convert failed on %s (%s)\n" % (src, err))
        return 1
    finally:
        if os.path.exists(tmp_dst):
            os.remove(tmp_dst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
