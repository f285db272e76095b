"""Full-screen backgrounds and overlays, the title's wall, lattice ball and logos.

Backgrounds stay dark and muted so bullets and lettering read over them. The ones that scroll
(PIC_BG03, PIC_BG04, PIC_BG_BLACK_GRADATION02) repeat every 640 pixels: every element that
crosses the left or right edge is drawn again one screen width away, so the edges join.
"""
import math

from common import (AMBER, CIRCUIT, CYAN, CYAN_DARK, CYAN_MID, MAGENTA, NAVY0, NAVY1, NAVY2,
                    OUTLINE, Rng, blur_filter, fmt, lin_grad, polar, pts, rad_grad, write)
from lettering import (FONT_JAPANESE, FONT_LATIN, label, text_element, text_grad, text_width)

SW, SH = 640, 480


def wrap(elem_fn, x, w):
    """Draws an element at x, and again one screen width away where it crosses an edge."""
    out = elem_fn(x)
    if x < 0:
        out += elem_fn(x + SW)
    if x + w > SW:
        out += elem_fn(x - SW)
    return out


def trace_path(rng, y, x0, length):
    """A circuit trace: runs right with 45-degree jogs."""
    d = "M%s %s" % (fmt(x0), fmt(y))
    x = x0
    end = x0 + length
    while x < end:
        run = rng.randint(30, 90)
        x = min(end, x + run)
        d += " H%s" % fmt(x)
        if x < end:
            dy = rng.choice([-12, 12, -24, 24])
            d += " l%s %s" % (fmt(abs(dy)), fmt(dy))
            x += abs(dy)
            y += dy
    return d, x, y


def bg_memory():
    """Stage 1: a memory board seen from above, scrolling."""
    rng = Rng(1)
    defs = (lin_grad("base", [(0, "#0c1a3c"), (0.5, "#081430"), (1, "#050c20")]) +
            lin_grad("chip", [(0, "#1a2240"), (1, "#0c1024")]) + blur_filter("glow", 2))
    s = '<rect width="640" height="480" fill="url(#base)"/>'
    # Fine grid.
    s += ('<g stroke="#16305e" stroke-width="1" opacity="0.5">%s</g>'
          % "".join('<path d="M%d 0 V480"/>' % x for x in range(0, 640, 32)) +
          '<g stroke="#16305e" stroke-width="1" opacity="0.35">%s</g>'
          % "".join('<path d="M0 %d H640"/>' % y for y in range(0, 480, 32)))
    # Traces.
    tr = ""
    for i in range(22):
        y = rng.randint(2, 38) * 12
        x0 = rng.randint(0, 639)
        length = rng.randint(140, 360)
        d, x1, y1 = trace_path(rng, y, x0, length)
        col = rng.choice(["#1e4a8c", "#1a3c74", "#24589c"])

        def el(dx, d=d, col=col, x1=x1, y1=y1, x0=x0, y=y):
            return ('<g transform="translate(%d 0)"><path d="%s" fill="none" stroke="%s" '
                    'stroke-width="2"/><circle cx="%s" cy="%s" r="3" fill="%s"/>'
                    '<circle cx="%s" cy="%s" r="3" fill="none" stroke="%s" stroke-width="1.5"/></g>'
                    % (dx, d, col, fmt(x0), fmt(y), col, fmt(x1), fmt(y1), col))
        tr += el(0)
        if x0 + length + 60 > SW:
            tr += el(-SW)
    s += tr
    # Memory modules: long boards with chips, in two bands.
    for band_y in (90, 300):
        for i in range(4):
            x = i * 160 + 12
            s += ('<rect x="%d" y="%d" width="136" height="84" rx="3" fill="#0b2040" '
                  'stroke="#173a66" stroke-width="1.5" opacity="0.85"/>' % (x, band_y))
            for k in range(4):
                s += ('<rect x="%d" y="%d" width="26" height="40" fill="url(#chip)" '
                      'stroke="#1e3a6a" stroke-width="1"/>' % (x + 8 + k * 32, band_y + 10))
                s += ('<rect x="%d" y="%d" width="4" height="4" fill="%s" opacity="0.6"/>'
                      % (x + 12 + k * 32, band_y + 14, rng.choice([CYAN_DARK, "#2a5aa6", MAGENTA])))
            for k in range(16):
                s += ('<rect x="%d" y="%d" width="5" height="10" fill="#6a5220" opacity="0.6"/>'
                      % (x + 6 + k * 8, band_y + 68))
    # Slots of light running along the traces (dim).
    for i in range(10):
        x = rng.randint(0, 620)
        y = rng.randint(1, 39) * 12
        s += wrap(lambda xx, y=y: '<rect x="%d" y="%d" width="24" height="2" fill="%s" '
                  'opacity="0.5" filter="url(#glow)"/>' % (xx, y - 1, CYAN_MID), x, 24)
    write("PIC_BG04", SW, SH, s, defs)


def bg_disk():
    """Stage 2: the surface of a spinning platter: tracks of data streaming past."""
    rng = Rng(2)
    defs = (lin_grad("base", [(0, "#120c30"), (0.5, "#0a0c26"), (1, "#060818")]) +
            lin_grad("sheen", [(0, "#6a5ab0", 0.0), (0.5, "#6a5ab0", 0.16), (1, "#6a5ab0", 0.0)],
                     0, 0, 0, 1) + blur_filter("glow", 1.5))
    s = '<rect width="640" height="480" fill="url(#base)"/>'
    s += '<rect y="120" width="640" height="240" fill="url(#sheen)"/>'
    # Tracks: thin horizontal lines of varying brightness.
    for y in range(8, 480, 8):
        op = 0.12 + 0.18 * ((y * 37) % 11) / 10.0
        s += '<path d="M0 %d H640" stroke="#3a3a80" stroke-width="1" opacity="%s"/>' % (y, fmt(op))
    # Sector dividers every 80 pixels (640 is a multiple, so they join).
    for x in range(0, 640, 80):
        s += '<path d="M%d 0 V480" stroke="#2a2a66" stroke-width="2" opacity="0.6"/>' % x
        s += '<path d="M%d 0 V480" stroke="#5a4aa0" stroke-width="1" opacity="0.3"/>' % (x + 3)
    # Data blocks on the tracks.
    for i in range(120):
        x = rng.randint(0, 639)
        y = rng.randint(1, 59) * 8
        w = rng.choice([8, 16, 24, 40])
        col = rng.choice(["#2c3c8c", "#3a2c7c", "#24508c", "#5a2c6c"])
        s += wrap(lambda xx, y=y, w=w, col=col: '<rect x="%d" y="%d" width="%d" height="5" '
                  'fill="%s" opacity="0.8"/>' % (xx, y - 2, w, col), x, w)
    # A few corrupted (virus) blocks glowing dimly.
    for i in range(14):
        x = rng.randint(0, 639)
        y = rng.randint(1, 59) * 8
        s += wrap(lambda xx, y=y: '<rect x="%d" y="%d" width="16" height="5" fill="%s" '
                  'opacity="0.45" filter="url(#glow)"/>' % (xx, y - 2, MAGENTA), x, 16)
    write("PIC_BG03", SW, SH, s, defs)


def bg_video():
    """Stage 3: a graphics chip's die: rows of shader cores, static."""
    rng = Rng(3)
    defs = (rad_grad("base", [(0, "#10204a"), (0.6, "#0a1432"), (1, "#04081a")], 0.5, 0.5, 0.75) +
            blur_filter("glow", 3))
    s = '<rect width="640" height="480" fill="url(#base)"/>'
    # Die outline and core grid.
    s += ('<rect x="60" y="40" width="520" height="400" rx="6" fill="#0c1a3c" stroke="#23488a" '
          'stroke-width="3"/>')
    for gy in range(4):
        for gx in range(6):
            x = 80 + gx * 84
            y = 60 + gy * 96
            s += ('<rect x="%d" y="%d" width="72" height="84" rx="3" fill="#0c1c44" '
                  'stroke="#18346a" stroke-width="1.5"/>' % (x, y))
            for cy in range(4):
                for cx in range(3):
                    lit = rng.next() % 9 == 0
                    s += ('<rect x="%d" y="%d" width="18" height="15" fill="%s" opacity="%s"/>'
                          % (x + 6 + cx * 22, y + 8 + cy * 19,
                             "#0e5a84" if lit else "#122a5c", "0.7" if lit else "0.75"))
    # Buses between the blocks.
    for gy in range(5):
        y = 54 + gy * 96
        s += '<path d="M70 %d H570" stroke="#2a5aa6" stroke-width="2" opacity="0.45"/>' % y
    # Heat-sink fins at the edges.
    for x in range(0, 640, 12):
        s += '<rect x="%d" y="0" width="6" height="30" fill="#1a2a50"/>' % x
        s += '<rect x="%d" y="450" width="6" height="30" fill="#1a2a50"/>' % x
    # Soft heat glow in the middle.
    defs += rad_grad("heat", [(0, AMBER, 0.09), (0.6, AMBER, 0.03), (1, AMBER, 0.0)])
    s += '<ellipse cx="320" cy="240" rx="220" ry="160" fill="url(#heat)"/>'
    write("PIC_BG05", SW, SH, s, defs)


def gradations():
    defs = (lin_grad("v", [(0, "#000000", 0.75), (0.22, "#000000", 0.0), (0.78, "#000000", 0.0),
                           (1, "#000000", 0.8)]) +
            lin_grad("h", [(0, "#000000", 0.5), (0.15, "#000000", 0.0), (0.85, "#000000", 0.0),
                           (1, "#000000", 0.5)], 0, 0, 1, 0))
    write("PIC_BG_BLACK_GRADATION01", SW, SH,
          '<rect width="640" height="480" fill="url(#v)"/><rect width="640" height="480" '
          'fill="url(#h)"/>', defs)
    # The scrolling one: no left/right fade, and faint streaks of data flowing past that repeat.
    rng = Rng(4)
    defs = (lin_grad("v", [(0, "#000000", 0.7), (0.2, "#000000", 0.0), (0.8, "#000000", 0.0),
                           (1, "#000000", 0.75)]) + blur_filter("b", 1.2) +
            lin_grad("streak", [(0, CYAN, 0.0), (1, CYAN, 0.55)], 0, 0, 1, 0))
    s = '<rect width="640" height="480" fill="url(#v)"/>'
    for i in range(18):
        x = rng.randint(0, 639)
        y = rng.randint(20, 460)
        w = rng.randint(40, 140)
        s += wrap(lambda xx, y=y, w=w: '<rect x="%d" y="%d" width="%d" height="2" '
                  'fill="url(#streak)" opacity="0.5" filter="url(#b)"/>' % (xx, y, w), x, w)
    write("PIC_BG_BLACK_GRADATION02", SW, SH, s, defs)


def loading_back():
    defs = (rad_grad("base", [(0, "#1a3468"), (0.5, "#0a1634"), (1, "#02040c")], 0.5, 0.5, 0.7) +
            blur_filter("g", 6))
    s = '<rect width="640" height="480" fill="url(#base)"/>'
    s += ('<g stroke="#2a4a86" stroke-width="1" opacity="0.25">%s%s</g>'
          % ("".join('<path d="M%d 0 V480"/>' % x for x in range(0, 641, 40)),
             "".join('<path d="M0 %d H640"/>' % y for y in range(0, 481, 40))))
    defs += rad_grad("halo", [(0, CYAN, 0.2), (0.5, CYAN, 0.08), (1, CYAN, 0.0)])
    s += '<ellipse cx="320" cy="240" rx="240" ry="90" fill="url(#halo)"/>'
    write("PIC_LOADING_BACK", SW, SH, s, defs)


def title_wall():
    rng = Rng(5)
    defs = (rad_grad("base", [(0, "#1c3a78"), (0.45, "#0c1a40"), (1, "#03061a")], 0.5, 0.32, 0.8) +
            blur_filter("g", 8) + blur_filter("g2", 2))
    s = '<rect width="640" height="480" fill="url(#base)"/>'
    # Circuit traces radiating from behind the logo.
    for i in range(26):
        y = rng.randint(1, 39) * 12
        x0 = rng.randint(-100, 600)
        d, x1, y1 = trace_path(rng, y, x0, rng.randint(120, 320))
        s += ('<path d="%s" fill="none" stroke="#1e4488" stroke-width="2" opacity="0.7"/>'
              '<circle cx="%s" cy="%s" r="3" fill="#2a5aa6" opacity="0.8"/>' % (d, fmt(x1), fmt(y1)))
    # Light behind the logo.
    defs += rad_grad("halo", [(0, CYAN, 0.22), (0.5, CYAN, 0.09), (1, CYAN, 0.0)])
    s += '<ellipse cx="320" cy="150" rx="300" ry="100" fill="url(#halo)"/>'
    # A horizon line under the menu.
    s += ('<path d="M0 420 H640" stroke="%s" stroke-width="1.5" opacity="0.5"/>'
          '<path d="M0 424 H640" stroke="%s" stroke-width="1" opacity="0.25"/>' % (CYAN, CYAN))
    write("PIC_TITLE_HAIKEI_WALL", SW, SH, s, defs)


def lattice_ball():
    """A wireframe sphere, faint: it tiles the title's background on an 80-pixel grid."""
    w = h = 76
    cx, cy, r = 36.0, 36.0, 30.0  # the game turns it about (W/2 - 2, H/2 - 2)
    defs = (rad_grad("shade", [(0, "#6ad8ff", 0.18), (0.7, "#1c5aa0", 0.1), (1, "#0a2a60", 0.0)],
                     0.38, 0.35, 0.6) + blur_filter("g", 1.5))
    s = '<circle cx="%s" cy="%s" r="%s" fill="url(#shade)"/>' % (fmt(cx), fmt(cy), fmt(r))
    lines = ""
    tilt = 0.35
    # Parallels.
    for k in range(-2, 3):
        lat = k * 30
        ry = r * math.cos(math.radians(lat))
        yy = cy + r * math.sin(math.radians(lat)) * math.cos(tilt)
        lines += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"/>'
                  % (fmt(cx), fmt(yy), fmt(ry), fmt(ry * math.sin(tilt))))
    # Meridians.
    for k in range(6):
        a = math.radians(k * 30 + 15)
        rx = abs(r * math.cos(a))
        lines += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"/>' % (fmt(cx), fmt(cy), fmt(rx), fmt(r))
    s += ('<g fill="none" stroke="%s" stroke-width="2.5" opacity="0.1" filter="url(#g)">%s</g>'
          % (CYAN, lines))
    s += '<g fill="none" stroke="#7ad8ff" stroke-width="1" opacity="0.2">%s</g>' % lines
    s += '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#9fe6ff" stroke-width="1.2" opacity="0.24"/>' % (
        fmt(cx), fmt(cy), fmt(r))
    s += '<circle cx="26" cy="24" r="2.5" fill="#ffffff" opacity="0.25"/>'
    write("PIC_TITLE_HAIKEI_BOLL", w, h, s, defs)


def title_logo():
    w, h = 480, 140
    size = 74
    y_mid = 62
    text = "KESTOVAR"
    defs = (text_grad("face", y_mid, size, FONT_LATIN, ("#ffffff", "#9ff4ff", "#1878d8")) +
            blur_filter("glow", 6) + blur_filter("glow2", 2) +
            lin_grad("wing", [(0, "#ffffff", 0.9), (1, CYAN, 0.3)], 0, 0, 1, 0) +
            lin_grad("bar", [(0, CYAN, 0.0), (0.5, CYAN, 1.0), (1, CYAN, 0.0)], 0, 0, 1, 0))
    s = ""
    # Her wings, spread behind the word.
    for side in (-1, 1):
        def X(x):
            return w / 2 + side * (x - w / 2)
        blades = ["M%s 46 C%s 26 %s 8 %s 1 C%s 16 %s 30 %s 50 Z"
                  % (fmt(X(262)), fmt(X(320)), fmt(X(390)), fmt(X(452)), fmt(X(420)),
                     fmt(X(360)), fmt(X(300))),
                  "M%s 50 C%s 38 %s 26 %s 20 C%s 34 %s 46 %s 56 Z"
                  % (fmt(X(280)), fmt(X(340)), fmt(X(410)), fmt(X(478)), fmt(X(440)),
                     fmt(X(380)), fmt(X(320)))]
        for d in blades:
            s += '<path d="%s" fill="%s" opacity="0.45" filter="url(#glow2)"/>' % (d, CYAN)
            s += ('<path d="%s" fill="url(#wingf)" stroke="%s" stroke-width="1.5" '
                  'stroke-opacity="0.7"/>' % (d, "#bff6ff"))
    defs += lin_grad("wingf", [(0, "#ffffff", 0.7), (0.5, CYAN, 0.45), (1, CYAN_DARK, 0.15)],
                     0.5, 0, 0.5, 1)
    sp = 3
    s += text_element(text, w / 2, y_mid, size, fill=CYAN, stroke=CYAN, sw=10, spacing=sp,
                      extra=' opacity="0.6" filter="url(#glow)"')
    s += text_element(text, w / 2, y_mid, size, fill="url(#face)", stroke="#06122e", sw=7,
                      spacing=sp)
    s += text_element(text, w / 2, y_mid, size, fill="none", stroke="#ffffff", sw=1.2,
                      spacing=sp, extra=' opacity="0.5"')
    # Sub line: bar and the trial mark.
    s += '<rect x="40" y="112" width="400" height="2" fill="url(#bar)"/>'
    defs += text_grad("sub", 126, 16, FONT_JAPANESE, ("#ffffff", "#ffe0f4", MAGENTA))
    s += text_element("体験版", w / 2, 126, 16, family=FONT_JAPANESE, fill="url(#sub)",
                      stroke=OUTLINE, sw=3, spacing=6)
    write("PIC_LOGO_VOLLEYBREAKER", w, h, s, defs)


def maker_logo():
    w, h = 210, 62
    defs = (lin_grad("em", [(0, "#fff2c0"), (0.5, AMBER), (1, "#b85a08")]) +
            lin_grad("emc", [(0, "#e8ffff"), (1, CYAN_MID)]) +
            text_grad("t", 24, 18.5, FONT_LATIN, ("#ffffff", "#e4f6ff", "#7ac8f0")) +
            text_grad("j", 46, 14, FONT_JAPANESE, ("#ffffff", "#fff0c8", AMBER)))
    # Emblem: a hexagon nut with a T cut through, as if forged.
    hexa = [polar(30, 31, 25, a) for a in range(-90, 270, 60)]
    s = '<polygon points="%s" fill="url(#em)" stroke="%s" stroke-width="2.5"/>' % (pts(hexa), OUTLINE)
    inner = [polar(30, 31, 17, a) for a in range(-90, 270, 60)]
    s += '<polygon points="%s" fill="%s" stroke="#ffe6a0" stroke-width="1"/>' % (pts(inner), NAVY1)
    s += ('<path d="M20 21 H40 V26 H33 V43 H27 V26 H20 Z" fill="url(#emc)" stroke="%s" '
          'stroke-width="1.2"/>' % OUTLINE)
    s += text_element("TalbrenWorks", 135, 24, 18.5, fill="url(#t)", stroke=OUTLINE, sw=3)
    s += text_element("タルブレン工房", 135, 46, 14, family=FONT_JAPANESE, fill="url(#j)",
                      stroke=OUTLINE, sw=2.6, spacing=2)
    write("PIC_LOADING_TALBRENLOGO_COLOR", w, h, s, defs)


def make():
    bg_memory()
    bg_disk()
    bg_video()
    gradations()
    loading_back()
    title_wall()
    lattice_ball()
    title_logo()
    maker_logo()
