"""The three viruses. PIX_ pictures: the game keys out pure green, so edges stay hard (the
render step turns everything less than half covered into the key) and no glow leaves the
outline. All face left, toward the heroine."""
import math

from common import (AMBER, AMBER_DARK, AMBER_MID, MAGENTA, MAGENTA_DARK, MAGENTA_MID, OUTLINE,
                    fmt, lin_grad, polar, pts, rad_grad, write)

SW = 2.0
HULL, HULL_SHADE, HULL_LIGHT, HULL_DARK = "#4a3470", "#2e1e4c", "#8c6cc4", "#1a1030"
METAL, METAL_SHADE, METAL_LIGHT = "#7a84a4", "#454e6e", "#c4cce4"
GOLD, GOLD_SHADE = "#f2c04a", "#a87418"
CHIP = "#161a2a"


def o(w=SW):
    return ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (OUTLINE, fmt(w))


def shape(d, fill, w=SW, extra=""):
    return '<path d="%s" fill="%s"%s%s/>' % (d, fill, o(w) if w else "", extra)


# ---------------------------------------------------------------------------------------------
# Stage 1: the main-memory beast. 192 x 192; its mouth (bullets leave from (13, 75)) is at the
# left, its hit centre at (96, 64).

def boss1(state, frame):
    """state 0 quiet, 1 warning, 2 firing; frame 0..2 (shown A, B, C, B)."""
    kick = 3 if state == 2 and frame != 1 else 0
    jaw = [4, 12, 22][state] + (frame * 2 if state == 1 else 0)
    defs = (lin_grad("hull", [(0, HULL_LIGHT), (0.35, HULL), (1, HULL_SHADE)], 0, 0, 0.3, 1) +
            lin_grad("metal", [(0, METAL_LIGHT), (0.5, METAL), (1, METAL_SHADE)], 0, 0, 0, 1) +
            lin_grad("gold", [(0, "#fff0b0"), (0.5, GOLD), (1, GOLD_SHADE)], 0, 0, 0, 1) +
            rad_grad("eye", [(0, "#ffffff"), (0.35, AMBER if state else MAGENTA),
                             (1, AMBER_DARK if state else MAGENTA_DARK)], 0.45, 0.4, 0.6) +
            rad_grad("charge", [(0, "#ffffff"), (0.4, "#fff0c0"), (0.75, AMBER), (1, AMBER_MID)]))
    s = '<g transform="translate(%d 0)">' % kick
    # Legs: contact-pin claws along the bottom, like the edge connector of a memory module.
    for i in range(6):
        x = 70 + i * 18
        lift = 3 if (i + frame) % 3 == 0 and state == 0 else 0
        s += shape("M%d 150 L%d %d L%d %d L%d 150 Z" % (x, x + 2, 178 - lift, x + 12, 178 - lift,
                                                       x + 14), "url(#gold)")
        s += '<path d="M%d 156 V%d" stroke="#fff4c0" stroke-width="1.5"/>' % (x + 5, 174 - lift)
    # Back fins.
    for i, (x, h) in enumerate([(120, 30), (140, 38), (160, 30)]):
        s += shape("M%d 40 L%d %d L%d 44 Z" % (x, x + 14, 40 - h, x + 18), "url(#metal)")
    # Main hull.
    s += shape("M40 44 C60 24 120 20 168 34 C184 40 190 60 188 96 C186 130 178 152 160 158 "
               "L70 160 C56 158 48 148 44 136 L40 110 C30 104 30 64 40 44 Z", "url(#hull)")
    s += ('<path d="M54 40 C80 28 130 26 164 38" fill="none" stroke="%s" stroke-width="3" '
          'stroke-linecap="round" opacity="0.8"/>' % HULL_LIGHT)
    # Shade along the belly, panel seams with rivets.
    s += ('<path d="M46 132 C70 146 130 148 182 132 C178 146 170 154 160 158 L70 160 '
          'C58 158 50 150 46 132 Z" fill="%s"/>' % HULL_SHADE)
    s += ('<path d="M84 40 C80 80 80 120 84 158 M148 30 C152 70 152 120 148 158" fill="none" '
          'stroke="%s" stroke-width="1.6"/>' % HULL_DARK)
    for x0 in (84, 149):
        for k in range(5):
            y = 52 + k * 24
            s += '<circle cx="%s" cy="%d" r="2" fill="%s"/>' % (fmt(x0 - 0.5 + (1 if x0 > 100 else -2)),
                                                                y, HULL_LIGHT)
    # Infection veins: the virus glows through cracks in the hull.
    vein = AMBER if state else MAGENTA
    for d in ("M160 40 L166 52 L160 62 L172 74 L168 88", "M176 100 L170 112 L180 122 L174 138",
              "M120 138 L128 146 L122 154"):
        s += '<path d="%s" fill="none" stroke="%s" stroke-width="3.2" stroke-linejoin="round"/>' % (
            d, OUTLINE)
        s += '<path d="%s" fill="none" stroke="%s" stroke-width="1.8" stroke-linejoin="round"/>' % (
            d, vein)
    # Maker's label with a bar code on the flank.
    s += '<rect x="88" y="134" width="40" height="14" rx="2" fill="#d6cff0"%s/>' % o(1.2)
    for k in range(9):
        s += '<rect x="%d" y="137" width="%d" height="8" fill="%s"/>' % (91 + k * 4, 1 + k % 2,
                                                                       OUTLINE)
    # Memory chips in a row across the flank; their lights chase (quiet) or blink amber.
    for i in range(4):
        x = 82 + i * 24
        s += shape("M%d 96 h18 v30 h-18 Z" % x, CHIP, w=1.5)
        s += '<rect x="%d" y="99" width="12" height="3" fill="%s" opacity="0.6"/>' % (x + 3, METAL)
        lit = (i % 3 == frame) if state == 0 else (state == 2 or (i + frame) % 2 == 0)
        col = MAGENTA if state == 0 else AMBER
        s += ('<rect x="%d" y="116" width="10" height="5" fill="%s"/>'
              % (x + 4, col if lit else HULL_DARK))
        for k in range(4):
            s += '<rect x="%d" y="127" width="2" height="4" fill="%s"/>' % (x + 2 + k * 4, GOLD)
    # Heat vents above the chips.
    for i in range(5):
        x = 96 + i * 14
        col = AMBER if state == 2 else ("#ff7ac8" if state == 1 else HULL_SHADE)
        s += '<rect x="%d" y="62" width="8" height="22" rx="2" fill="%s"%s/>' % (x, col, o(1.5))
    # Upper jaw / armoured snout.
    s += shape("M8 %s L40 %s C52 %s 64 58 70 70 L72 78 L14 78 Z" % (66 - jaw / 2, 50 - jaw / 3,
                                                                  46 - jaw / 3, ), "url(#metal)")
    # Lower jaw hinges down as it opens.
    s += shape("M10 %s L72 92 C70 104 62 %s 44 %s L14 %s Z"
               % (90 + jaw / 2, 112 + jaw / 2, 116 + jaw / 2, 100 + jaw / 2), "url(#metal)")
    # Teeth.
    for i in range(4):
        x = 16 + i * 12
        s += shape("M%d 78 l5 %s l5 -%s Z" % (x, fmt(5 + jaw / 6), fmt(5 + jaw / 6)), "#f0f4ff",
                   w=1.2)
        s += shape("M%d %s l5 -%s l5 %s Z" % (x, fmt(92 + jaw / 2), fmt(5 + jaw / 6),
                                              fmt(5 + jaw / 6)), "#f0f4ff", w=1.2)
    # Mouth interior and the cannon's charge at the mouth (13, 75) + bullet half size.
    s += ('<path d="M14 78 L72 78 L72 92 L14 %s Z" fill="%s"/>' % (fmt(90 + jaw / 2), HULL_DARK))
    if state >= 1:
        r = [0, 6 + frame * 2.5, 13][state]
        s += '<circle cx="24" cy="85" r="%s" fill="url(#charge)"/>' % fmt(r)
        if state == 2:
            for k in range(8):
                x1, y1 = polar(24, 85, 10, k * 45 + frame * 20)
                x2, y2 = polar(24, 85, 20 + (k % 2) * 4, k * 45 + frame * 20)
                s += ('<path d="M%s %s L%s %s" stroke="#fff4d0" stroke-width="3" '
                      'stroke-linecap="round"/>' % (fmt(x1), fmt(y1), fmt(x2), fmt(y2)))
    # Eye under a brow plate.
    s += shape("M44 40 C54 34 70 34 78 40 L74 60 C64 64 52 62 44 56 Z", HULL_DARK)
    eye_r = 7 + (state * 1.5)
    s += '<ellipse cx="61" cy="49" rx="%s" ry="%s" fill="url(#eye)"%s/>' % (fmt(eye_r + 3),
                                                                            fmt(eye_r), o(1.5))
    s += '<ellipse cx="58" cy="49" rx="2.5" ry="%s" fill="%s"/>' % (fmt(eye_r - 2), OUTLINE)
    s += shape("M36 38 C50 28 70 28 84 36 L80 42 C66 36 50 36 40 44 Z", "url(#metal)")
    # Warning stripes on the brow while it winds up.
    if state >= 1:
        for k in range(4):
            x = 46 + k * 9
            s += ('<path d="M%d 36 l5 -3 l3 5 l-5 3 Z" fill="%s"/>'
                  % (x, AMBER if (k + frame) % 2 == 0 else OUTLINE))
    # Claw arm reaching forward under the jaw.
    s += shape("M70 130 C54 132 40 138 30 148 L22 160 L32 158 L30 168 L40 160 L46 166 L48 152 "
               "C56 146 66 144 76 144 Z", "url(#metal)")
    s += "</g>"
    return defs, s


# ---------------------------------------------------------------------------------------------
# Stage 2: the hard-disk virus, a spiked platter that spins in eight frames. 112 x 112.

def boss2(frame):
    c = 56.0
    spin = frame * 45.0 / 2  # the platter's marks repeat every 90 degrees: 8 frames per quarter
    defs = (lin_grad("case", [(0, METAL_LIGHT), (0.5, METAL), (1, METAL_SHADE)], 0, 0, 1, 1) +
            rad_grad("platter", [(0, "#e8e0ff"), (0.35, "#b0a4dc"), (0.7, "#6c5aa6"),
                                 (1, "#3a2c6c")], 0.42, 0.38, 0.7) +
            rad_grad("core", [(0, "#ffffff"), (0.35, "#ff9ad8"), (0.8, MAGENTA_MID),
                              (1, MAGENTA_DARK)], 0.45, 0.4, 0.6))
    s = ""
    # Spikes around the rim turn with the platter.
    for k in range(8):
        a = spin + k * 45 + 22.5
        p1 = polar(c, c, 44, a - 9)
        p2 = polar(c, c, 55, a)
        p3 = polar(c, c, 44, a + 9)
        s += shape("M%s L%s L%s Z" % (pts([p1]), pts([p2]), pts([p3])),
                   MAGENTA_MID if k % 2 else "url(#case)", w=1.6)
    # Casing ring with screws.
    s += '<circle cx="56" cy="56" r="46" fill="url(#case)"%s/>' % o()
    for k in range(6):
        x, y = polar(c, c, 42, k * 60 + 30)
        s += '<circle cx="%s" cy="%s" r="2.2" fill="%s"/>' % (fmt(x), fmt(y), METAL_SHADE)
    # Platter with tracks.
    s += '<circle cx="56" cy="56" r="38" fill="url(#platter)"%s/>' % o(1.6)
    for r in (33, 27, 21):
        s += ('<circle cx="56" cy="56" r="%d" fill="none" stroke="#ffffff" stroke-width="0.8" '
              'opacity="0.35"/>' % r)
    # Sector marks: magenta arcs of corrupted data, turning.
    for k in range(4):
        a0 = spin + k * 90
        for r, span, col in ((30, 40, MAGENTA), (24, 25, AMBER)):
            x1, y1 = polar(c, c, r, a0)
            x2, y2 = polar(c, c, r, a0 + span)
            s += ('<path d="M%s %s A%d %d 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="4" '
                  'stroke-linecap="round"/>' % (fmt(x1), fmt(y1), r, r, fmt(x2), fmt(y2), col))
    # Glint across the platter (fixed: the light does not turn).
    s += ('<path d="M32 36 A34 34 0 0 1 60 22" fill="none" stroke="#ffffff" stroke-width="3" '
          'stroke-linecap="round" opacity="0.7"/>')
    # Read arm from the upper right, its head over the platter like a claw; it twitches.
    swing = [0, 2, 4, 2, 0, -2, -4, -2][frame]
    s += '<g transform="rotate(%d 100 24)">' % swing
    s += shape("M98 20 L106 28 L70 56 L62 50 Z", "url(#case)", w=1.6)
    s += shape("M58 44 L70 50 L66 60 L54 56 Z", METAL_SHADE, w=1.6)
    s += '</g>'
    s += '<circle cx="100" cy="24" r="6" fill="url(#case)"%s/>' % o(1.6)
    # Spindle eye.
    s += '<circle cx="56" cy="56" r="12" fill="url(#core)"%s/>' % o(1.8)
    look = polar(52, 56, 3, 180)
    s += '<ellipse cx="%s" cy="%s" rx="3.2" ry="6" fill="%s"/>' % (fmt(look[0]), fmt(look[1]),
                                                                   OUTLINE)
    s += '<circle cx="51" cy="51" r="2.2" fill="#ffffff"/>'
    return defs, s


# ---------------------------------------------------------------------------------------------
# Stage 3: the video-card unit, an eye in a graphics chip with a fan behind. 80 x 80, the eye
# (its front) facing left; damage 0 (whole), 1 (cracked), 2 (wrecked).

def boss3(damage):
    defs = (lin_grad("hull", [(0, "#5c6c9c"), (0.45, "#34406c"), (1, "#1c2446")], 0, 0, 0, 1) +
            lin_grad("fin", [(0, METAL_LIGHT), (1, METAL_SHADE)], 0, 0, 1, 0) +
            rad_grad("eye", [(0, "#ffffff"), (0.3, ["#ff8ad0", AMBER, "#ff5a3c"][damage]),
                             (0.8, [MAGENTA_MID, AMBER_MID, "#a01c1c"][damage]),
                             (1, [MAGENTA_DARK, AMBER_DARK, "#400808"][damage])], 0.4, 0.4, 0.6))
    s = ""
    # Heat-sink fins above and below (broken ones missing as damage grows).
    for i in range(5):
        if damage >= 1 and i == 3:
            continue
        if damage == 2 and i in (0, 4):
            continue
        x = 26 + i * 9
        s += shape("M%d 6 h6 v14 h-6 Z" % x, "url(#fin)", w=1.4)
        s += shape("M%d 60 h6 v14 h-6 Z" % x, "url(#fin)", w=1.4)
    # Fan housing at the back (right).
    s += '<circle cx="58" cy="40" r="18" fill="#262e52"%s/>' % o()
    for k in range(6):
        a = k * 60 + damage * 17
        p1 = polar(58, 40, 4, a)
        p2 = polar(58, 40, 16, a + 20)
        p3 = polar(58, 40, 15, a + 45)
        s += shape("M%s L%s L%s Z" % (pts([p1]), pts([p2]), pts([p3])), METAL, w=1)
    s += '<circle cx="58" cy="40" r="4" fill="%s"/>' % METAL_LIGHT
    # Chip body.
    if damage < 2:
        body = "M10 22 L46 18 C56 22 58 58 46 62 L10 58 C4 50 4 30 10 22 Z"
    else:  # a corner torn away
        body = "M10 22 L34 19 L40 26 L46 22 C56 30 58 58 46 62 L10 58 C4 50 4 30 10 22 Z"
    s += shape(body, "url(#hull)")
    # Contact pins along the chip edge.
    for i in range(4):
        s += '<rect x="%d" y="57" width="3" height="4" fill="%s"/>' % (16 + i * 7, GOLD)
    # The eye.
    s += '<ellipse cx="24" cy="40" rx="15" ry="13" fill="#f4f0ff"%s/>' % o(1.6)
    s += '<circle cx="20" cy="40" r="%s" fill="url(#eye)"/>' % fmt(9 - damage)
    s += '<ellipse cx="17" cy="40" rx="2.4" ry="%s" fill="%s"/>' % (fmt(5.5 - damage), OUTLINE)
    s += '<circle cx="21" cy="36" r="2" fill="#ffffff"/>'
    # Lids: angrier and heavier with damage.
    s += shape("M8 %s C16 %s 32 %s 40 %s L40 24 L8 24 Z" % (32 + damage * 2, 26 + damage * 4,
                                                           26 + damage * 2, 32), "url(#hull)",
               w=1.6)
    if damage >= 1:
        # Cracks.
        s += ('<path d="M44 24 L38 32 L42 36 L36 44 M12 56 L18 50 L16 46" fill="none" stroke="%s" '
              'stroke-width="1.6"/>' % OUTLINE)
        s += ('<path d="M44 25 L39 32 L43 36" fill="none" stroke="%s" stroke-width="0.8"/>'
              % "#ffb070")
    if damage == 2:
        # Exposed wires and a scorched plate.
        s += ('<path d="M40 24 C44 14 50 16 52 10 M42 26 C50 22 54 26 60 20" fill="none" '
              'stroke="%s" stroke-width="1.6"/>' % AMBER)
        s += '<ellipse cx="34" cy="54" rx="8" ry="4" fill="#141020" opacity="0.9"/>'
        s += ('<path d="M30 12 l3 4 l-4 1 l3 4" fill="none" stroke="#fff0a0" stroke-width="1.4"/>')
    return defs, s


def make():
    rows = ["1", "2", "3"]
    for st in range(3):
        for f, letter in enumerate("ABC"):
            defs, body = boss1(st, f)
            write("PIX_BOSS1_%s%s" % (rows[st], letter), 192, 192, body, defs)
    for f, letter in enumerate("ABCDEFGH"):
        defs, body = boss2(f)
        write("PIX_BOSS2" + letter, 112, 112, body, defs)
    for d, letter in enumerate("ABC"):
        defs, body = boss3(d)
        write("PIX_BOSS3" + letter, 80, 80, body, defs)
