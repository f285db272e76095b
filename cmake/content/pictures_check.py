#!/usr/bin/env python3
"""Checks the rendered pictures against the list of pictures the program loads, and writes the
contact sheet; or, with --pack, checks the finished pack's directory.

usage:
  pictures_check.py sheet --svg SVGDIR --dir RENDERDIR --required LIST --sheet OUT.png
      Removes rendered files that no longer have a source, fails naming every required picture
      that has no rendered file, then draws every rendered picture with its name and size on
      one PNG for review.
  pictures_check.py pack --kvpack KVPACK --pack PACK --required LIST
      Fails naming every required picture that is not an entry of PACK.
"""
import argparse
import os
import subprocess
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
KEY = (0, 255, 0)


def read_required(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def fail_missing(missing, where):
    sys.stderr.write("pictures: %d picture(s) that the game loads are missing from %s:\n"
                     % (len(missing), where))
    for name in missing:
        sys.stderr.write("  %s\n" % name)
    sys.stderr.write("pictures: add their sources to assets/pictures/svg "
                     "(see assets/pictures/gen_pictures.py)\n")
    return 1


def rendered_files(svg_dir, render_dir):
    """Rendered file per source name; stale renders of deleted sources are removed."""
    sources = {os.path.splitext(f)[0] for f in os.listdir(svg_dir) if f.endswith(".svg")}
    files = {}
    for f in sorted(os.listdir(render_dir)) if os.path.isdir(render_dir) else []:
        stem, ext = os.path.splitext(f)
        path = os.path.join(render_dir, f)
        if stem not in sources or ext not in (".png", ".bmp"):
            os.remove(path)
            continue
        files[stem] = path
    return files


def load_for_sheet(path):
    from PIL import Image

    img = Image.open(path)
    img.load()
    if img.mode != "RGBA":
        rgb = img.convert("RGB")
        img = rgb.convert("RGBA")
        if os.path.basename(path).startswith("PIX_"):
            # Show PIX_ pictures as the game does: the pure green key is transparent.
            data = [(0, 0, 0, 0) if p[:3] == KEY else p for p in img.getdata()]
            img.putdata(data)
    return img


def checker(w, h, cell=8):
    from PIL import Image, ImageDraw

    bg = Image.new("RGBA", (w, h), (58, 62, 74, 255))
    d = ImageDraw.Draw(bg)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(78, 82, 96, 255))
    return bg


def write_sheet(files, order, out):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(FONT, 11)
    title_font = ImageFont.truetype(FONT_BOLD, 16)
    sheet_w, pad, label_h, max_w = 1680, 10, 28, 320
    names = [n for n in order if n in files] + sorted(n for n in files if n not in order)
    cells = []
    for name in names:
        img = load_for_sheet(files[name])
        w, h = img.size
        scale = 1.0
        if w > max_w:
            scale = max_w / w
        shown = img if scale == 1.0 else img.resize((max(1, round(w * scale)),
                                                     max(1, round(h * scale))), Image.LANCZOS)
        cell_w = max(shown.width, int(font.getlength(name)) + 4, 70)
        cells.append((name, img.size, scale, shown, cell_w, shown.height + label_h))

    # Shelf layout in the order of the list, so series stay together.
    x, y, row_h, placed = pad, 40, 0, []
    for cell in cells:
        cw, ch = cell[4], cell[5]
        if x + cw > sheet_w - pad and x > pad:
            x, y, row_h = pad, y + row_h + pad, 0
        placed.append((cell, x, y))
        x += cw + pad
        row_h = max(row_h, ch)
    height = y + row_h + pad

    sheet = Image.new("RGBA", (sheet_w, height), (24, 26, 34, 255))
    draw = ImageDraw.Draw(sheet)
    draw.text((pad, 10), "kvdata01_trial.dat: %d pictures" % len(cells), font=title_font,
              fill=(230, 240, 255, 255))
    for (name, size, scale, shown, cw, ch), px, py in placed:
        sheet.alpha_composite(checker(shown.width, shown.height), (px, py))
        sheet.alpha_composite(shown, (px, py))
        label = "%d x %d" % size
        if scale != 1.0:
            label += "  (shown at %d%%)" % round(scale * 100)
        draw.text((px, py + shown.height + 2), name, font=font, fill=(235, 240, 250, 255))
        draw.text((px, py + shown.height + 15), label, font=font, fill=(150, 200, 230, 255))
    tmp = out + ".part"
    sheet.convert("RGB").save(tmp, format="PNG")
    os.replace(tmp, out)


def cmd_sheet(args):
    files = rendered_files(args.svg, args.dir)
    required = read_required(args.required)
    missing = [n for n in required if n not in files]
    if missing:
        return fail_missing(missing, "the rendered pictures in " + args.dir)
    write_sheet(files, required, args.sheet)
    return 0


def cmd_pack(args):
    listing = subprocess.run([args.kvpack, "list", args.pack], check=True, capture_output=True,
                             text=True).stdout
    entries = {line.split()[0] for line in listing.splitlines() if line.strip()}
    missing = [n for n in read_required(args.required) if n not in entries]
    if missing:
        os.remove(args.pack)  # a pack without the loaded pictures must not look finished
        return fail_missing(missing, args.pack)
    return 0


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("sheet")
    s.add_argument("--svg", required=True)
    s.add_argument("--dir", required=True)
    s.add_argument("--required", required=True)
    s.add_argument("--sheet", required=True)
    k = sub.add_parser("pack")
    k.add_argument("--kvpack", required=True)
    k.add_argument("--pack", required=True)
    k.add_argument("--required", required=True)
    args = p.parse_args()
    return cmd_sheet(args) if args.cmd == "sheet" else cmd_pack(args)


if __name__ == "__main__":
    sys.exit(main())
