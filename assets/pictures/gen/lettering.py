"""Lettering pictures: menu items, captions, labels and the digit series."""
from common import FONT_JAPANESE, FONT_LATIN, OUTLINE, blur_filter, fmt, lin_grad, write

FONT_FILES = {
    FONT_LATIN: "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    FONT_JAPANESE: "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
}
# Height of capitals and digits, and for the Japanese font of the ideographs' ink, in em.
CAP = {FONT_LATIN: 0.729, FONT_JAPANESE: 0.80}
# Where the ink's middle sits above the baseline, in em.
MID = {FONT_LATIN: 0.3645, FONT_JAPANESE: 0.33}

_fonts = {}

# Colour schemes: top, middle, bottom of the vertical gradient.
ICE = ("#ffffff", "#d8f8ff", "#5cc8f4")      # menus, labels
GOLD = ("#fffbe8", "#ffe080", "#ff9a1c")     # results and totals
HOT = ("#ffffff", "#ffc0e8", "#ff3cb4")      # warnings
CYANS = ("#f4ffff", "#8ff6ff", "#18b0e8")    # HUD digits


def text_width(text, family, size, spacing=0.0):
    from PIL import ImageFont

    key = (family, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_FILES[family], size=int(round(size * 4)))
    return _fonts[key].getlength(text) / 4.0 + spacing * max(0, len(text) - 1)


def text_element(text, x, y_mid, size, family=FONT_LATIN, fill="#fff", stroke=OUTLINE, sw=2.0,
                 anchor="middle", spacing=0.0, extra=""):
    base = y_mid + MID[family] * size
    weight = ' font-weight="bold"' if family != FONT_JAPANESE else ""
    sp = ' letter-spacing="%s"' % fmt(spacing) if spacing else ""
    st = ""
    if stroke and sw > 0:
        st = (' stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"'
              % (stroke, fmt(sw)))
    esc = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ('<text x="%s" y="%s" font-family="%s"%s font-size="%s" text-anchor="%s"%s fill="%s"'
            '%s%s>%s</text>' % (fmt(x), fmt(base), family, weight, fmt(size), anchor, sp, fill,
                                st, extra, esc))


def text_grad(gid, y_mid, size, family, colours):
    top = y_mid - CAP[family] * size / 2
    bottom = y_mid + CAP[family] * size / 2
    c0, c1, c2 = colours
    return lin_grad(gid, [(0, c0), (0.45, c1), (1, c2)], 0, fmt(top), 0, fmt(bottom),
                    units="userSpaceOnUse")


def label(name, text, size, h, w=None, family=FONT_LATIN, colours=ICE, sw=None, pad=None,
          glow=None, spacing=0.0):
    """A word picture: outlined, vertical gradient, optional soft glow behind it."""
    if sw is None:
        sw = max(1.2, size * 0.11)
    if pad is None:
        pad = sw + (3 if glow else 1)
    tw = text_width(text, family, size, spacing)
    if w is None:
        w = int(tw + 2 * pad + 0.999)
    y_mid = h / 2.0
    defs = text_grad("g", y_mid, size, family, colours)
    body = ""
    if glow:
        defs += blur_filter("glow", glow)
        body += text_element(text, w / 2, y_mid, size, family, fill=glow_colour(colours),
                             stroke=glow_colour(colours), sw=sw * 2, spacing=spacing,
                             extra=' opacity="0.55" filter="url(#glow)"')
    body += text_element(text, w / 2, y_mid, size, family, fill="url(#g)", sw=sw,
                         spacing=spacing)
    write(name, w, h, body, defs)
    return w


def comma(name):
    """The small thousands separator, drawn 5 pixels below the digits' top both on the results
    board (digits 14 high, baseline 6.6 below the comma's top) and in the ranking lists (digits 10
    high, baseline 3.6 below): its head sits between the two baselines and its tail hangs below,
    so that it reads as a comma beside either set of digits, never as a point or a stray dot."""
    c0, c1, c2 = GOLD
    defs = lin_grad("g", [(0, c0), (0.45, c1), (1, c2)], 0, 2, 0, 8, units="userSpaceOnUse")
    shape = "M2.2 2.5 A1.5 1.5 0 0 1 3.7 4.2 Q3.6 6.4 1.1 7.6 Q2.2 6.3 2.2 5.4 A1.45 1.45 0 0 1 2.2 2.5 Z"
    body = ('<path d="%s" fill="url(#g)" stroke="%s" stroke-width="0.8" stroke-linejoin="round" '
            'paint-order="stroke"/>' % (shape, OUTLINE))
    write(name, 4, 8, body, defs)


def glow_colour(colours):
    return colours[2]


def digit_series(names, size, w, h, colours=ICE, sw=None, family=FONT_LATIN, glow=None):
    """Digits 0-9 of one size: one canvas width for all, centred."""
    for d, name in enumerate(names):
        label(name, str(d), size, h, w=w, family=family, colours=colours, sw=sw, glow=glow)


def make():
    # Title menu and course select: centred on x = 320 at y = 230, 280, 330, 380.
    for name, text in [("PIC_TITLE_MOZI_STORY", "STORY"), ("PIC_TITLE_MOZI_RANKING", "RANKING"),
                       ("PIC_TITLE_MOZI_MUSICROOM", "MUSIC ROOM"),
                       ("PIC_TITLE_MOZI_EXIT", "EXIT"), ("PIC_TITLE_EASY", "EASY"),
                       ("PIC_TITLE_NORMAL", "NORMAL"), ("PIC_TITLE_HARD", "HARD"),
                       ("PIC_TITLE_RETURN", "RETURN")]:
        label(name, text, 30, 40, glow=2.5, spacing=1.5)
    # Screen titles, centred at y = 15 above their windows at y = 60.
    label("PIC_MUSICROOM_TITLE", "MUSIC ROOM", 34, 42, glow=3, spacing=2)
    label("PIC_RANKING_TITLE", "RANKING", 34, 42, glow=3, spacing=2)
    label("PIC_LOADING_MOZI", "NOW LOADING", 22, 34, w=210, glow=2.5, spacing=1.5)

    # Battle HUD.
    label("PIC_MOZI_SCORE", "SCORE", 13, 16, colours=CYANS, sw=1.6, spacing=0.5)
    digit_series(["PIC_MOZI_SCORE%d" % d for d in range(10)], 15, 16, 16, colours=CYANS, sw=1.8)
    # Time digits in the HUD and the results board's total: columns 20 pixels apart.
    digit_series(["PIC_BATTLEEND_MOZI_BIG%d" % d for d in range(10)], 23, 20, 24, colours=GOLD,
                 sw=2.2)
    label("PIC_BATTLEEND_MOZI_BIG_CONMA", ",", 22, 14, w=6, colours=GOLD, sw=1.6, pad=0)
    label("PIC_MAIN_COURSE", "TRIAL", 11, 14, w=54, colours=ICE, sw=1.5, spacing=1.5)

    # READY / FIGHT captions, centred at y = 245.
    label("PIC_MOZI_READY", "READY", 58, 72, glow=4, colours=ICE, spacing=3)
    label("PIC_MOZI_FIGHT", "FIGHT!", 60, 72, glow=4, colours=HOT, spacing=3)

    # Pause menu texts inside the 320 x 240 window at (160, 120).
    label("PIC_MOZI_EXIT", "RETURN TO TITLE?", 19, 28, colours=ICE, sw=2, spacing=0.5)
    label("PIC_MOZI_YES", "YES", 20, 26, colours=ICE, sw=2)
    label("PIC_MOZI_NO", "NO", 20, 26, colours=ICE, sw=2)

    # Results board.
    label("PIC_BATTLEEND_MOZI_RESULT", "RESULT", 30, 40, colours=GOLD, glow=2.5, spacing=3)
    label("PIC_BATTLEEND_MOZI_TOTAL", "TOTAL", 17, 22, colours=GOLD, sw=2, spacing=1)
    # The ranking tables step their rows by this height: 3/2 of it on the results board, twice it
    # on the ranking screen. At 8 the board's fifth row ends above its prompt line (y 466) and the
    # ranking screen's above its note (y 397).
    label("PIC_BATTLEEND_MOZI_TIMEBONUS", "TIME BONUS", 8.5, 8, family=FONT_LATIN,
          colours=ICE, sw=1.1, pad=1, spacing=0.3)
    label("PIC_BATTLEEND_MOZI_LIFEBONUS", "LIFE BONUS", 8.5, 8, family=FONT_LATIN,
          colours=ICE, sw=1.1, pad=1, spacing=0.3)
    # Bonus digits advance by the small digits' width (8), so their ink stays 8 wide.
    digit_series(["PIC_BATTLEEND_MOZI_%d" % d for d in range(10)], 12.5, 9, 14, colours=GOLD,
                 sw=1.4)
    comma("PIC_BATTLEEND_MOZI_COMMA")
    label("PIC_BATTLEEND_MOZI_EQUAL", "=", 12, 8, w=10, colours=ICE, sw=1.2, pad=0)
    digit_series(["PIC_BATTLEEND_MOZI_SMALL%d" % d for d in range(10)], 10, 8, 10, colours=ICE,
                 sw=1.2, family=FONT_LATIN)
    label("PIC_BATTLEEND_MOZI_SMALLX", "\u00d7", 10, 10, w=8, colours=ICE, sw=1.2, pad=0)
    label("PIC_BATTLEEND_MOZI_SMALLPLUS", "+", 10, 10, w=8, colours=ICE, sw=1.2, pad=0)
    label("PIC_BATTLEEND_MOZI_SMALLMINUS", "-", 10, 10, w=8, colours=ICE, sw=1.2, pad=0)
    label("PIC_BATTLEEND_MOZI_SMALLCOLON", ":", 10, 10, w=4, colours=ICE, sw=1.2, pad=0)
    label("PIC_BATTLEEND_MOZI_SMALLHIT", "HIT", 10, 10, family=FONT_LATIN,
          colours=HOT, sw=1.2, pad=1)

    # Title screen: the copyright line at the bottom right corner.
    label("PIC_ALLRIGHT", "\u00a9 2026 TalbrenWorks", 11, 16, colours=ICE, sw=1.4, spacing=0.3)
