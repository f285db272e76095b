#!/usr/bin/env python3
"""Renders one picture source (SVG) into the file that goes into the picture pack.

PIC_ pictures become PNG with alpha, with the pixels rsvg-convert writes, stored again with the
cheap row filters only (none, left, up): the Paeth filter rsvg's writer favours makes a
full-screen picture decode three times slower at every load, and the files come out no larger.
PIX_ pictures are
keyed by pure green (0x00FF00) in the game, so they become 24-bit BMP: pixels at least half
covered keep their colour (their soft edge is blended over the outline colour, never over the
key, so no green fringe appears), the rest become the key colour, and an opaque pixel that
happens to be exactly the key is nudged off it so it stays visible.

usage: pictures_render.py RSVG_CONVERT IN.svg OUT.(png|bmp)
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

KEY = (0, 255, 0)
EDGE = (10, 14, 34)  # the dark outline colour of characters and bosses


def render_png(rsvg, src, dst):
    subprocess.run([rsvg, "-f", "png", "-o", dst, src], check=True)


# Byte-wise subtraction of whole rows at once (SWAR on Python's big integers): each byte of a
# minus the same byte of b, modulo 256, without borrowing from its neighbour.
def _row_minus(a, b, length):
    high = int.from_bytes(b"\x80" * length, "big")
    x = int.from_bytes(a, "big")
    y = int.from_bytes(b, "big")
    return (((x | high) - (y & ~high)) ^ ((x ^ ~y) & high)).to_bytes(length, "big")


_MAGNITUDE = bytes(min(v, 256 - v) for v in range(256))


def _cost(filtered):
    return sum(filtered.translate(_MAGNITUDE))


def cheap_filter_png(path):
    """Stores an 8-bit RGB or RGBA PNG again, each row with the cheapest of the filters none,
    left and up (the smallest sum of magnitudes, as libpng chooses); other kinds stay as they are."""
    from PIL import Image

    with open(path, "rb") as f:
        ihdr = f.read(29)
    if len(ihdr) < 29 or ihdr[24] != 8 or ihdr[25] not in (2, 6) or ihdr[28] != 0:
        return
    with Image.open(path) as img:
        if img.mode not in ("RGB", "RGBA") or "transparency" in img.info:
            return
        mode, (width, height), raw = img.mode, img.size, img.tobytes()
    bpp = len(mode)
    stride = width * bpp
    rows = bytearray()
    previous = bytes(stride)
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        left = bytes(bpp) + row[:-bpp]
        candidates = [(0, row), (1, _row_minus(row, left, stride)), (2, _row_minus(row, previous, stride))]
        kind, filtered = min(candidates, key=lambda c: (_cost(c[1]), c[0]))
        rows.append(kind)
        rows += filtered
        previous = row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if mode == "RGBA" else 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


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
            cheap_filter_png(tmp_dst)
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
