"""Shared palette, SVG writing and small drawing helpers of the picture generator."""
import math
import os

OUT_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "svg")

# One palette for the whole game.
NAVY0 = "#040816"    # deepest background
NAVY1 = "#0a1430"
NAVY2 = "#122452"
BLUE = "#1c3c7c"
CIRCUIT = "#2a5aa6"
CYAN = "#44f2ff"     # the heroine's side, her shots
CYAN_MID = "#1cb4e4"
CYAN_DARK = "#0a6a9c"
MAGENTA = "#ff3cb4"  # viruses
MAGENTA_MID = "#d01888"
MAGENTA_DARK = "#7a0c58"
AMBER = "#ffb42a"
AMBER_MID = "#e07a0a"
AMBER_DARK = "#8a3c04"
WHITE = "#ffffff"
OUTLINE = "#0a0e22"  # the dark outline of characters and bosses
STEEL = "#9aa8c4"
STEEL_LIGHT = "#d8e2f4"
STEEL_DARK = "#4a5676"

FONT_LATIN = "DejaVu Sans"
FONT_JAPANESE = "IPAGothic"

_written = []


def fmt(v):
    """Numbers without noise, so the sources stay readable and stable."""
    if isinstance(v, float):
        s = ("%.2f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def pts(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def write(name, w, h, body, defs="", view=None):
    """Writes assets/pictures/svg/NAME.svg with the given pixel size."""
    vb = view if view else "0 0 %d %d" % (w, h)
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n'
            % (w, h, vb))
    if defs:
        text += "<defs>\n%s\n</defs>\n" % defs.strip("\n")
    text += body.strip("\n") + "\n</svg>\n"
    os.makedirs(OUT_DIR, exist_ok=True)
    path = os.path.join(OUT_DIR, name + ".svg")
    # Leave unchanged sources untouched, so the build renders only what changed.
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                _written.append(name)
                return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    _written.append(name)


def written():
    return list(_written)


def blur_filter(fid, std, extra=60):
    """A soft halo: the glow under energy shapes."""
    return ('<filter id="%s" x="-%d%%" y="-%d%%" width="%d%%" height="%d%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>'
            % (fid, extra, extra, 100 + 2 * extra, 100 + 2 * extra, fmt(std)))


def lin_grad(gid, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    u = ' gradientUnits="%s"' % units if units else ""
    s = "".join('<stop offset="%s" stop-color="%s"%s/>'
                % (fmt(o), c, ' stop-opacity="%s"' % fmt(a) if a is not None else "")
                for o, c, a in _stops(stops))
    return ('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>'
            % (gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), u, s))


def rad_grad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    u = ' gradientUnits="%s"' % units if units else ""
    f = ""
    if fx is not None:
        f = ' fx="%s" fy="%s"' % (fmt(fx), fmt(fy))
    s = "".join('<stop offset="%s" stop-color="%s"%s/>'
                % (fmt(o), c, ' stop-opacity="%s"' % fmt(a) if a is not None else "")
                for o, c, a in _stops(stops))
    return ('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>'
            % (gid, fmt(cx), fmt(cy), fmt(r), f, u, s))


def _stops(stops):
    for st in stops:
        if len(st) == 2:
            yield st[0], st[1], None
        else:
            yield st


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star_points(cx, cy, r_out, r_in, n, rot=-90.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        out.append(polar(cx, cy, r, rot + i * 180.0 / n))
    return out


class Rng:
    """Small deterministic generator, so regenerating the sources gives the same files."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def uniform(self, a, b):
        return a + (b - a) * (self.next() / 0x7FFFFFFF)

    def randint(self, a, b):
        return a + self.next() % (b - a + 1)

    def choice(self, seq):
        return seq[self.next() % len(seq)]
