"""Energy: shots, bullets, sparks, fragments and explosions. Bright cores with soft halos."""
import math

from common import (AMBER, AMBER_DARK, AMBER_MID, CYAN, CYAN_DARK, CYAN_MID, MAGENTA,
                    MAGENTA_DARK, MAGENTA_MID, Rng, blur_filter, fmt, polar, pts, rad_grad,
                    star_points, write)


def player_shot():
    # 24 x 8, pointing right; the front lower corner is the hit point.
    w, h = 24, 8
    for i, name in enumerate(["PIC_SHOT_DEVOROZ1_01", "PIC_SHOT_DEVOROZ1_02"]):
        defs = blur_filter("g", 1.3) + rad_grad("core", [(0, "#ffffff"), (0.5, "#d8ffff"),
                                                         (1, CYAN, 0.0)], 0.7, 0.5, 0.6)
        tail = 3 if i == 0 else 1
        body = ('<path d="M%d 4 Q14 %s 21 4 Q14 %s %d 4 Z" fill="%s" opacity="0.9" '
                'filter="url(#g)"/>' % (tail, fmt(0.8), fmt(7.2), tail, CYAN) +
                '<path d="M%d 4 Q15 1.8 22.5 4 Q15 6.2 %d 4 Z" fill="%s"/>' % (tail + 3, tail + 3,
                                                                               CYAN) +
                '<ellipse cx="17" cy="4" rx="%s" ry="1.6" fill="url(#core)"/>'
                % fmt(5.5 if i == 0 else 6.5))
        write(name, w, h, body, defs)


def hit_sparks():
    # 24 x 24 burst where a shot strikes; four frames opening and fading.
    s = 24
    for i in range(4):
        t = i / 3.0
        r_out = 5 + 7 * t
        r_in = 1.6 + 1.8 * t
        op = 1.0 - 0.6 * t
        defs = blur_filter("g", 1.6) + rad_grad("c", [(0, "#ffffff"), (0.6, "#c8ffff"),
                                                      (1, CYAN, 0.0)])
        star = star_points(12, 12, r_out, r_in, 4, rot=-90 + 22.5 * i)
        body = ('<circle cx="12" cy="12" r="%s" fill="%s" opacity="%s" filter="url(#g)"/>'
                % (fmt(3 + 4 * t), CYAN, fmt(0.8 * op)) +
                '<polygon points="%s" fill="#ffffff" opacity="%s"/>' % (pts(star), fmt(op)) +
                '<circle cx="12" cy="12" r="%s" fill="url(#c)" opacity="%s"/>'
                % (fmt(4.5 - 2.5 * t), fmt(op)))
        if i >= 1:
            body += ('<circle cx="12" cy="12" r="%s" fill="none" stroke="%s" stroke-width="%s" '
                     'opacity="%s"/>' % (fmt(4 + 6 * t), CYAN, fmt(1.6 - 0.6 * t), fmt(op)))
        write("PIC_HIT_%02d" % (i + 1), s, s, body, defs)


def counter_fragments():
    # 10 x 10 shards of a broken virus bullet: ten frames each, shrinking as they fly.
    s = 10
    for i in range(3):
        r = 4.2 - 1.1 * i
        defs = blur_filter("g", 0.9)
        star = star_points(5, 5, r, r * 0.38, 4, rot=-90 + 45 * i)
        body = ('<circle cx="5" cy="5" r="%s" fill="%s" opacity="%s" filter="url(#g)"/>'
                % (fmt(r * 0.9), MAGENTA, fmt(0.9 - 0.2 * i)) +
                '<polygon points="%s" fill="#ffe8f6" opacity="%s"/>' % (pts(star),
                                                                       fmt(1.0 - 0.15 * i)) +
                '<circle cx="5" cy="5" r="%s" fill="#ffffff"/>' % fmt(1.2 - 0.3 * i))
        write("PIC_COUNTERSHOT_1_%02d" % (i + 1), s, s, body, defs)


def orb_bullet(name, w, h, core, mid, dark, pulse, kind):
    """A virus bullet pointing right (the game turns it along its flight)."""
    cx, cy = w / 2.0, h / 2.0
    defs = blur_filter("g", 1.6 + 0.4 * pulse)
    defs += rad_grad("b", [(0, "#ffffff"), (0.35, core), (0.75, mid), (1, dark)], 0.62, 0.5, 0.6)
    if kind == "dart":
        rx, ry = w / 2.0 - 2.5, h / 2.0 - 2.5
        body = ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.85" '
                'filter="url(#g)"/>' % (fmt(cx), fmt(cy), fmt(rx + 0.5), fmt(ry + 0.5), mid))
        body += ('<path d="M%s %s Q%s %s %s %s Q%s %s %s %s Z" fill="url(#b)"/>'
                 % (fmt(cx - rx), fmt(cy), fmt(cx + rx * 0.2), fmt(cy - ry * 1.25),
                    fmt(cx + rx), fmt(cy), fmt(cx + rx * 0.2), fmt(cy + ry * 1.25),
                    fmt(cx - rx), fmt(cy)))
        body += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="%s"/>'
                 % (fmt(cx + rx * 0.3), fmt(cy), fmt(rx * 0.35), fmt(ry * 0.35),
                    fmt(0.75 + 0.25 * pulse)))
    elif kind == "ring":
        r = min(w, h) / 2.0 - 2.5
        body = ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="3.5" '
                'opacity="0.8" filter="url(#g)"/>' % (fmt(cx), fmt(cy), fmt(r), mid) +
                '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="2.2"/>'
                % (fmt(cx), fmt(cy), fmt(r - 0.5), core) +
                '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>'
                % (fmt(cx), fmt(cy), fmt(2 + pulse), fmt(0.7 + 0.3 * pulse)))
    else:  # heavy orb with a hard dark rim: it swallows shots
        r = min(w, h) / 2.0 - 2.5
        body = ('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.75" filter="url(#g)"/>'
                % (fmt(cx), fmt(cy), fmt(r + 0.8), mid) +
                '<circle cx="%s" cy="%s" r="%s" fill="url(#b)" stroke="%s" stroke-width="1.3"/>'
                % (fmt(cx), fmt(cy), fmt(r - 0.3), dark))
        for k in range(3):
            a = 90 * pulse + k * 120
            x1, y1 = polar(cx, cy, r - 1.6, a)
            x2, y2 = polar(cx, cy, r - 1.6, a + 50)
            body += ('<path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="#ffffff" '
                     'stroke-width="1" opacity="0.75"/>' % (fmt(x1), fmt(y1), fmt(r - 1.6),
                                                           fmt(r - 1.6), fmt(x2), fmt(y2)))
        body += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>' % (fmt(cx + 1.5), fmt(cy),
                                                                     fmt(2.2 + 0.6 * pulse))
    write(name, w, h, body, defs)


def bullets():
    for i in range(2):
        orb_bullet("PIC_SHOT_BOSS1_1_%02d" % (i + 1), 20, 12, "#ffb8e4", MAGENTA, MAGENTA_DARK,
                   i, "dart")
        orb_bullet("PIC_SHOT_BOSS1_2_%02d" % (i + 1), 16, 16, "#ffd0ee", MAGENTA, MAGENTA_DARK,
                   i, "ring")
        orb_bullet("PIC_SHOT_BOSS1_3_%02d" % (i + 1), 20, 20, "#ffe6a0", AMBER, AMBER_DARK,
                   i, "heavy")


def explosion_frame(size, t, seed):
    """One frame of a glowing burst: white flash, a fireball that swells and breaks into
    puffs cooling from amber to magenta, a shock ring and sparks; t runs 0..1."""
    c = size / 2.0
    R = size / 2.0 - 1.0
    rng = Rng(seed)
    defs = blur_filter("g", size / 16.0) + blur_filter("s", size / 48.0)
    heat = max(0.0, 1.0 - t * 1.15)      # 1 white-hot .. 0 cooled
    fade = max(0.0, 1.0 - t) ** 0.8
    core_col = "#ffffff" if heat > 0.6 else ("#fff4c0" if heat > 0.3 else "#ffd070")
    rim_col = AMBER if heat > 0.45 else (AMBER_MID if heat > 0.2 else MAGENTA_MID)
    edge_col = MAGENTA_MID if heat > 0.3 else MAGENTA_DARK
    defs += rad_grad("fire", [(0, core_col, fade), (0.45, rim_col, fade * 0.95),
                              (0.8, edge_col, fade * 0.7), (1, edge_col, 0.0)])
    ball_r = R * (0.3 + 0.5 * min(1.0, t * 2.2))
    body = ""
    # Halo.
    body += ('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s" filter="url(#g)"/>'
             % (fmt(c), fmt(c), fmt(min(R * 0.58, ball_r * 1.05)),
                AMBER if heat > 0.3 else MAGENTA, fmt(0.75 * fade)))
    # Puffs: one ball early, drifting apart later.
    n = 1 if t < 0.12 else 6
    for k in range(n):
        a = rng.uniform(0, 360) + k * 60
        d = 0 if n == 1 else ball_r * (0.2 + 0.5 * t)
        px, py = polar(c, c, d, a)
        pr = ball_r * (1.0 if n == 1 else rng.uniform(0.5, 0.7))
        pr = min(pr, R - d)
        body += '<circle cx="%s" cy="%s" r="%s" fill="url(#fire)"/>' % (fmt(px), fmt(py), fmt(pr))
    # Shock ring.
    if 0.1 < t < 0.8:
        rr = min(R - 1, R * (0.45 + 0.7 * t))
        body += ('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#ffe8b0" stroke-width="%s" '
                 'opacity="%s" filter="url(#s)"/>' % (fmt(c), fmt(c), fmt(rr),
                                                      fmt(size / 20.0 * (1 - t)),
                                                      fmt(0.9 * (1 - t))))
    # Sparks flying out.
    if t < 0.85:
        for k in range(8):
            a = k * 45 + rng.uniform(-18, 18)
            d0 = R * (0.35 + 0.55 * t)
            d1 = min(R - 0.5, d0 + R * 0.18)
            x0, y0 = polar(c, c, d0, a)
            x1, y1 = polar(c, c, d1, a)
            body += ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#fff6d8" stroke-width="%s" '
                     'stroke-linecap="round" opacity="%s"/>'
                     % (fmt(x0), fmt(y0), fmt(x1), fmt(y1), fmt(max(0.7, size / 32.0)),
                        fmt(1 - t)))
    # White flash at the start.
    if t < 0.3:
        body += ('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s" filter="url(#s)"/>'
                 % (fmt(c), fmt(c), fmt(R * (0.25 + 0.6 * t)), fmt(1 - t * 3)))
    return defs, body


def explosions():
    names = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "A"]
    for i, n in enumerate(names):
        t = i / 9.0
        defs, body = explosion_frame(32, t, 100 + i)
        write("PIC_BAKU" + n, 32, 32, body, defs)
        defs, body = explosion_frame(64, t, 200 + i)
        write("PIC_BIGBAKU" + n, 64, 64, body, defs)


def knockout_piece():
    # 32 x 32: the pieces of the heroine's knock-out burst, scaled about their centre.
    defs = blur_filter("g", 2.4) + rad_grad("c", [(0, "#ffffff"), (0.4, "#bff8ff"),
                                                  (0.8, CYAN, 0.8), (1, CYAN_DARK, 0.0)])
    star = star_points(16, 16, 13, 4, 4, rot=-90)
    star2 = star_points(16, 16, 9, 3, 4, rot=-45)
    body = ('<circle cx="16" cy="16" r="9" fill="%s" opacity="0.8" filter="url(#g)"/>' % CYAN_MID +
            '<polygon points="%s" fill="#dffcff" opacity="0.9"/>' % pts(star) +
            '<polygon points="%s" fill="%s" opacity="0.8"/>' % (pts(star2), CYAN) +
            '<circle cx="16" cy="16" r="6" fill="url(#c)"/>')
    write("PIC_BOSS_DEATH_BAKUHA", 32, 32, body, defs)


def make():
    player_shot()
    hit_sparks()
    counter_fragments()
    bullets()
    explosions()
    knockout_piece()
