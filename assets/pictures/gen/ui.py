"""Windows, meters, cursor, life icons and the transition tiles."""
import math

from common import (AMBER, CYAN, CYAN_DARK, CYAN_MID, MAGENTA, MAGENTA_DARK, MAGENTA_MID, NAVY0,
                    NAVY1, NAVY2, OUTLINE, blur_filter, fmt, lin_grad, pts, rad_grad, write)
from lettering import FONT_LATIN, ICE, label, text_element, text_grad


def panel_parts(w, h, accent=CYAN, accent_dark=CYAN_DARK, r=8, inset=3, fill_alpha=0.84,
                header=0, open_bottom=False):
    """Body of a window: dark glass with a glowing rim and corner brackets. An open bottom runs
    on past the picture's lower edge (a window standing on the screen's bottom)."""
    x0, y0, x1, y1 = inset, inset, w - inset, h + 12 if open_bottom else h - inset
    defs = (lin_grad("pfill", [(0, NAVY2), (0.35, NAVY1), (1, NAVY0)]) +
            lin_grad("pshine", [(0, "#ffffff", 0.10), (0.5, "#ffffff", 0.0)]) +
            blur_filter("prim", 1.6) +
            '<pattern id="pgrid" width="12" height="12" patternUnits="userSpaceOnUse">'
            '<path d="M0 0.5 H12 M0.5 0 V12" stroke="%s" stroke-width="1" opacity="0.10"/>'
            '</pattern>' % accent)
    rect = 'x="%s" y="%s" width="%s" height="%s" rx="%d"' % (x0, y0, x1 - x0, y1 - y0, r)
    body = ('<rect %s fill="url(#pfill)" opacity="%s"/>' % (rect, fmt(fill_alpha)) +
            '<rect %s fill="url(#pgrid)"/>' % rect +
            '<rect %s fill="url(#pshine)"/>' % rect)
    if header:
        body += ('<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s" opacity="0.35"/>'
                 % (x0 + 4, y0 + 4, x1 - x0 - 8, header, r - 3, accent_dark))
        body += ('<path d="M%d %d H%d" stroke="%s" stroke-width="1" opacity="0.7"/>'
                 % (x0 + 6, y0 + 4 + header, x1 - 6, accent))
    body += ('<rect %s fill="none" stroke="%s" stroke-width="3" opacity="0.8" filter="url(#prim)"/>'
             % (rect, accent))
    body += '<rect %s fill="none" stroke="%s" stroke-width="1.5"/>' % (rect, accent)
    body += ('<rect x="%s" y="%s" width="%s" height="%s" rx="%d" fill="none" stroke="%s" '
             'stroke-width="1" opacity="0.55"/>' % (x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6,
                                                    max(2, r - 3), accent_dark))
    # Corner brackets.
    L = min(18, (x1 - x0) // 5, (y1 - y0) // 3)
    for cx, cy, sx, sy in [(x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)]:
        body += ('<path d="M%s %s V%s Q%s %s %s %s H%s" fill="none" stroke="#ffffff" '
                 'stroke-width="2" stroke-linecap="round" opacity="0.9"/>'
                 % (fmt(cx), fmt(cy + sy * L), fmt(cy + sy * 4), fmt(cx), fmt(cy),
                    fmt(cx + sx * 4), fmt(cy), fmt(cx + sx * L)))
    return defs, body


def panel(name, w, h, accent=CYAN, accent_dark=CYAN_DARK, header=0, extra_body="",
          extra_defs="", fill_alpha=0.84):
    defs, body = panel_parts(w, h, accent, accent_dark, header=header, fill_alpha=fill_alpha)
    write(name, w, h, body + extra_body, defs + extra_defs)


def dialogue_window():
    w, h = 594, 118
    accent, dark = CYAN, CYAN_DARK
    # Open at the bottom: the prompt line (y 105 of the window) and the results board's fifth
    # ranking row stay clear of any rim. No name plate: on the results board, where no one
    # speaks, it would stand empty above the ranking; no rule beside the face, which the
    # ranking's rows would cross.
    defs, body = panel_parts(w, h, accent, dark, fill_alpha=0.86, open_bottom=True)
    write("PIC_KAIWA_WINDOW_MAIN", w, h, body, defs)


def stage_window():
    w, h = 240, 36
    defs = (lin_grad("sf", [(0, NAVY2), (1, NAVY0)], 0, 0, 1, 0) + blur_filter("sg", 1.5))
    shape = "M2 4 H214 L236 18 L214 32 H2 Z"
    # Opaque: the replay's and demonstration's caption drawn over the stage's name hides it.
    body = ('<path d="%s" fill="url(#sf)"/>' % shape +
            '<path d="%s" fill="none" stroke="%s" stroke-width="3" opacity="0.8" filter="url(#sg)"/>'
            % (shape, CYAN) +
            '<path d="%s" fill="none" stroke="%s" stroke-width="1.4"/>' % (shape, CYAN) +
            '<rect x="4" y="7" width="3" height="22" fill="%s"/>' % CYAN)
    write("PIC_KAIWA_WINDOW_STAGE", w, h, body, defs)


def results_window(name, accent, dark):
    w, h = 300, 300
    defs, body = panel_parts(w, h, accent, dark, fill_alpha=0.88)
    # Rules under the title (title at (12, 48)) and above the total (label at (25, 239)).
    for y in (92, 230):
        body += ('<path d="M16 %d H284" stroke="%s" stroke-width="1.5" opacity="0.8"/>'
                 '<path d="M16 %d H284" stroke="#ffffff" stroke-width="0.6" opacity="0.5"/>'
                 % (y, accent, y + 3))
    body += ('<path d="M14 14 H120 L132 26 H286" fill="none" stroke="%s" stroke-width="1.2" '
             'opacity="0.7"/>' % accent)
    for i in range(6):
        body += ('<rect x="%d" y="18" width="10" height="4" fill="%s" opacity="%s"/>'
                 % (150 + i * 14, accent, fmt(0.9 - i * 0.14)))
    write(name, w, h, body, defs)


def pause_window():
    w, h = 320, 240
    defs, body = panel_parts(w, h, CYAN, CYAN_DARK, fill_alpha=0.9)
    defs += text_grad("pt", 210, 40, FONT_LATIN, ("#5cd8ff", "#2a7ab0", "#123a70"))
    body += text_element("PAUSE", 300, 210, 40, fill="url(#pt)", stroke=None, sw=0,
                         anchor="end", spacing=4, extra=' opacity="0.55"')
    body += '<path d="M24 58 H296" stroke="%s" stroke-width="1" opacity="0.6"/>' % CYAN
    write("PIC_PAUSEBACK", w, h, body, defs)


def windows():
    dialogue_window()
    stage_window()
    results_window("PIC_BATTLEEND_WINDOW", CYAN, CYAN_DARK)
    results_window("PIC_BATTLEEND_WINDOW2", MAGENTA, MAGENTA_DARK)
    pause_window()
    panel("PIC_WINDOW_RANKING1", 400, 120, header=0)
    panel("PIC_WINDOW_RANKING2", 600, 170)
    panel("PIC_WINDOW_MUSICROOM1", 440, 130)
    panel("PIC_WINDOW_MUSICROOM2", 600, 150)


def meter(name, boss):
    """A bar along a diagonal of a 153 x 153 square; the HUD turns it by 45 degrees."""
    n = 153
    half = 6.0  # half the bar's thickness, across the diagonal
    d = half / math.sqrt(2)
    if not boss:  # top-left to bottom-right
        a, b = (0.0, 0.0), (n, n)
        nx, ny = d, -d
        core, mid, edge = "#f0ffff", CYAN, CYAN_DARK
    else:  # bottom-left to top-right
        a, b = (0.0, n), (n, 0.0)
        nx, ny = d, d
        core, mid, edge = "#fff0f8", MAGENTA, MAGENTA_DARK
    cx, cy = n / 2, n / 2
    poly = [(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny),
            (a[0] - nx, a[1] - ny)]
    defs = lin_grad("across", [(0, edge), (0.3, mid), (0.5, core), (0.72, mid), (1, edge)],
                    cx + nx, cy + ny, cx - nx, cy - ny, units="userSpaceOnUse")
    along_from, along_to = (a, b)
    if not boss:
        stops = [(0, "#ffffff", 0.0), (1, "#ffffff", 0.35)]
    else:
        stops = [(0, "#ffffff", 0.35), (1, "#ffffff", 0.0)]
    defs += lin_grad("along", stops, along_from[0], along_from[1], along_to[0], along_to[1],
                     units="userSpaceOnUse")
    body = ('<polygon points="%s" fill="url(#across)"/>' % pts(poly) +
            '<polygon points="%s" fill="url(#along)"/>' % pts(poly))
    # Segment notches every 9 pixels along the bar, so it reads as a gauge.
    for i in range(1, 17):
        t = i * 9.0
        px = a[0] + (b[0] - a[0]) * t / n
        py = a[1] + (b[1] - a[1]) * t / n
        body += ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.3" '
                 'opacity="0.55"/>' % (fmt(px + nx), fmt(py + ny), fmt(px - nx), fmt(py - ny),
                                       edge))
    write(name, n, n, body, defs)


def meter_frame():
    """The frame over both meters, drawn at (60, 0); time digits sit at x 290-350."""
    w, h = 520, 24
    defs = (blur_filter("fg", 1.4) + lin_grad("plate", [(0, NAVY2), (1, NAVY0)]) +
            lin_grad("metal", [(0, "#e8f4ff"), (0.5, "#8aa4c8"), (1, "#3a4a6c")]))
    body = ""
    # Bar slots: player 70-287 and boss 351-569 on screen, bars at y 5-17.
    slots = [(8, 230, CYAN), (290, 512, MAGENTA)]
    for x0, x1, col in slots:
        body += ('<rect x="%d" y="3" width="%d" height="16" rx="3" fill="none" stroke="%s" '
                 'stroke-width="3" opacity="0.6" filter="url(#fg)"/>' % (x0, x1 - x0, col))
        body += ('<rect x="%d" y="3" width="%d" height="16" rx="3" fill="none" stroke="url(#metal)" '
                 'stroke-width="2"/>' % (x0, x1 - x0))
        body += ('<rect x="%d" y="5" width="%d" height="12" rx="2" fill="none" stroke="%s" '
                 'stroke-width="0.8" opacity="0.7"/>' % (x0 + 2, x1 - x0 - 4, OUTLINE))
    # Plate behind the time digits (screen x 290-350).
    body += ('<path d="M232 1 H288 L286 23 H234 Z" fill="url(#plate)" stroke="url(#metal)" '
             'stroke-width="1.5"/>')
    body += '<path d="M236 21 H284" stroke="%s" stroke-width="1" opacity="0.8"/>' % AMBER
    # End caps.
    body += ('<path d="M1 2 L8 2 L8 20 L1 20 L4 11 Z" fill="url(#metal)"/>'
             '<path d="M519 2 L512 2 L512 20 L519 20 L516 11 Z" fill="url(#metal)"/>')
    write("PIC_METER_WAKU_POWER", w, h, body, defs)


def life_icons():
    w = h = 12
    diamond = "6,0.8 11.2,6 6,11.2 0.8,6"
    defs = rad_grad("life", [(0, "#ffffff"), (0.45, CYAN), (1, CYAN_DARK)], 0.4, 0.35, 0.7)
    body = ('<polygon points="%s" fill="url(#life)" stroke="%s" stroke-width="1"/>'
            % (diamond, OUTLINE) +
            '<polygon points="6,2.6 8.6,6 6,5.2 3.4,6" fill="#ffffff" opacity="0.8"/>')
    write("PIC_METER_POWER_BOSSSTOCK", w, h, body, defs)
    body = ('<polygon points="%s" fill="%s" fill-opacity="0.55" stroke="%s" stroke-width="1"/>'
            % (diamond, NAVY0, CYAN_MID) +
            '<polygon points="6,3 9,6 6,9 3,6" fill="none" stroke="%s" stroke-width="0.7" '
            'opacity="0.6"/>' % CYAN_DARK)
    write("PIC_METER_POWER_BOSSSTOCK_WAKU", w, h, body)


def cursor():
    w = h = 14
    defs = blur_filter("cg", 1.2) + lin_grad("cf", [(0, "#ffffff"), (1, CYAN)])
    tri = "2,1.5 12.5,7 2,12.5 4.5,7"
    body = ('<polygon points="%s" fill="%s" opacity="0.8" filter="url(#cg)"/>' % (tri, CYAN) +
            '<polygon points="%s" fill="url(#cf)" stroke="%s" stroke-width="0.8"/>'
            % (tri, CYAN_DARK))
    write("PIC_SELECT", w, h, body, defs)


def tiles():
    """Screen transition cells: dark, then a green flash, then the covering cell."""
    s = 32
    write("PIC_CHANGEVIEW_BLACK", s, s,
          '<rect width="32" height="32" fill="%s"/>'
          '<rect x="0.5" y="0.5" width="31" height="31" fill="none" stroke="#10244a" '
          'stroke-width="1"/>' % NAVY0)
    defs = rad_grad("gg", [(0, "#f0fff8"), (0.35, "#5cffc0"), (1, "#0cb88a")], r=0.75)
    write("PIC_CHANGEVIEW_GREEN", s, s,
          '<rect width="32" height="32" fill="url(#gg)"/>'
          '<rect x="1" y="1" width="30" height="30" fill="none" stroke="#eafff6" '
          'stroke-width="1.2" opacity="0.8"/>', defs)
    defs = lin_grad("wg", [(0, "#16305e"), (1, "#0a1632")])
    write("PIC_CHANGEVIEW_WHITE", s, s,
          '<rect width="32" height="32" fill="url(#wg)"/>'
          '<path d="M0.5 31.5 V0.5 H31.5" fill="none" stroke="#3c78c0" stroke-width="1" '
          'opacity="0.7"/>'
          '<path d="M31.5 0.5 V31.5 H0.5" fill="none" stroke="#050a18" stroke-width="1"/>'
          '<rect x="3" y="3" width="2" height="2" fill="%s" opacity="0.8"/>' % CYAN, defs)


def make():
    windows()
    meter("PIC_METER_POWER", False)
    meter("PIC_METER_POWER_BOSS", True)
    meter_frame()
    life_icons()
    cursor()
    tiles()
