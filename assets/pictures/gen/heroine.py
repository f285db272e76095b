"""Devoroz (the heroine) and Dodode (her navigator).

The in-play sprite is a stack of layers on one 96 x 64 canvas, drawn at the same point: wing,
skirt, body, head, rifle (with her arms) and muzzle flash. They are designed at twice the size
(192 x 128 units) so the shapes can be placed finely; the muzzle is at (166, 58) units, that is
(83, 29) pixels. She flies facing right.
"""
from common import (CYAN, CYAN_DARK, CYAN_MID, NAVY0, NAVY1, NAVY2, OUTLINE, blur_filter, fmt,
                    lin_grad, rad_grad, write)

W, H = 96, 64
VIEW = "0 0 192 128"
SW = 2.4  # outline, in design units (1.2 pixels)

SKIN, SKIN_SHADE = "#ffe6d8", "#f2b8a6"
HAIR, HAIR_SHADE, HAIR_DARK = "#eef6ff", "#a8c6ee", "#6a88c4"
SUIT, SUIT_SHADE = "#f6faff", "#b4c4e0"
SKIRT, SKIRT_SHADE, SKIRT_LIGHT = "#2c62d0", "#1a3c8c", "#5a9cff"
BOOT = "#e8f0ff"
GUN, GUN_SHADE, GUN_DARK = "#c8d4ea", "#7d8cae", "#3c4866"
IRIS, IRIS_DARK = "#38d8ff", "#0a5a9a"


def o(extra=""):
    """Outline attributes."""
    return ' stroke="%s" stroke-width="%s" stroke-linejoin="round"%s' % (OUTLINE, fmt(SW), extra)


def shape(d, fill, outline=True, extra=""):
    return '<path d="%s" fill="%s"%s%s/>' % (d, fill, o() if outline else "", extra)


# ---------------------------------------------------------------------------------------------
# In-play layers

def wing_layer():
    defs = (lin_grad("wf", [(0, "#ffffff", 0.95), (0.35, CYAN, 0.85), (1, CYAN_DARK, 0.55)],
                     0.9, 0.9, 0.1, 0.1) + blur_filter("wg", 3))
    blades = [
        "M100 50 C86 34 64 14 24 2 C40 14 58 26 72 38 Z",
        "M98 52 C82 40 56 28 14 24 C32 34 52 42 74 48 Z",
        "M96 56 C80 52 58 50 26 56 C46 62 66 62 84 60 Z",
    ]
    body = ""
    for d in blades:
        body += '<path d="%s" fill="%s" opacity="0.55" filter="url(#wg)"/>' % (d, CYAN)
    for d in blades:
        body += shape(d, "url(#wf)", extra=' stroke-opacity="0.8"')
    # Bright vanes along each blade.
    body += ('<path d="M96 50 C82 36 62 20 34 8 M94 53 C78 44 56 34 26 27 M92 57 C78 55 58 54 36 56" '
             'fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round" opacity="0.9"/>')
    # Root joint on her back.
    body += ('<circle cx="98" cy="53" r="5" fill="%s"%s/><circle cx="98" cy="53" r="2" fill="%s"/>'
             % (GUN, o(), CYAN))
    return defs, body


# Skirt hems per pose and frame: the back tip and the hem's two bulges move so it flutters.
SKIRT_HEMS = {
    "DEFAULT": [((58, 70), (64, 86), (82, 90)), ((56, 74), (66, 88), (82, 88)),
                ((60, 66), (62, 84), (80, 91))],
    "RIGHT": [((50, 66), (58, 80), (80, 86)), ((48, 70), (60, 82), (80, 85)),
              ((52, 62), (56, 78), (78, 87))],
    "LEFT": [((66, 76), (72, 92), (88, 94)), ((64, 80), (74, 94), (88, 92)),
             ((68, 72), (70, 90), (86, 95))],
}


def skirt_layer(pose, frame):
    tip, b1, b2 = SKIRT_HEMS[pose][frame]
    defs = lin_grad("sk", [(0, SKIRT_LIGHT), (0.5, SKIRT), (1, SKIRT_SHADE)], 1, 0, 0, 1)
    d = ("M102 62 C96 62 88 62 84 64 C76 64 %s %s %s %s C%s %s %s %s %s %s "
         "C%s %s %s %s 98 86 C102 80 104 70 102 62 Z"
         % (tip[0] + 10, tip[1] - 4, tip[0], tip[1], tip[0] + 2, tip[1] + 6, b1[0] - 2, b1[1] - 2,
            b1[0], b1[1], b1[0] + 6, b1[1] + 4, b2[0], b2[1]))
    body = shape(d, "url(#sk)")
    # Pleats from the waist to the hem.
    for (x1, y1), (x2, y2) in [((96, 66), b2), ((90, 66), ((b1[0] + b2[0]) / 2, (b1[1] + b2[1]) / 2 + 1)),
                               ((86, 66), b1)]:
        body += ('<path d="M%s %s L%s %s" stroke="%s" stroke-width="1.4" opacity="0.8"/>'
                 % (x1, y1, fmt(x2), fmt(y2 - 2), SKIRT_SHADE))
    # Cyan trim along the hem.
    body += ('<path d="M%s %s C%s %s %s %s %s %s C%s %s %s %s 97 84" fill="none" stroke="%s" '
             'stroke-width="2" stroke-linecap="round"/>'
             % (tip[0] + 2, tip[1] + 2, tip[0] + 3, tip[1] + 7, b1[0] - 2, b1[1] - 3, b1[0],
                b1[1] - 1, b1[0] + 6, b1[1] + 3, b2[0], b2[1] - 1, CYAN))
    return defs, body


LEGS = {
    # (far thigh+shin path, near thigh path, near shin+boot path)
    "DEFAULT": ("M90 74 C80 80 72 86 66 92 C60 96 52 100 44 102 L40 96 C50 92 58 88 64 84 "
                "C72 78 80 72 86 68 Z",
                "M96 68 C84 70 70 74 60 76 L58 86 C72 84 84 82 96 78 Z",
                "M62 76 C52 78 44 80 38 80 L24 82 C18 84 18 90 24 90 L40 90 C48 89 56 88 62 86 Z",
                (40, 96, 44, 102), (24, 82, 40, 90)),
    "RIGHT": ("M90 72 C80 76 70 80 62 82 C54 84 44 86 36 88 L34 82 C44 80 52 78 60 76 "
              "C70 72 80 68 86 66 Z",
              "M96 66 C84 68 68 70 56 71 L55 81 C68 80 84 78 96 76 Z",
              "M58 71 C46 72 36 72 28 72 L14 73 C8 75 8 81 14 81 L30 81 C40 81 50 81 58 81 Z",
              (34, 82, 36, 88), (14, 73, 30, 81)),
    "LEFT": ("M90 74 C84 82 80 90 78 96 C76 102 72 108 68 112 L62 108 C66 102 70 96 72 90 "
             "C76 82 80 74 84 68 Z",
             "M96 68 C90 74 84 82 80 88 L88 94 C92 86 98 80 102 76 Z",
             "M80 86 C78 94 76 100 74 106 L70 116 C68 122 74 124 78 120 L84 108 C86 102 88 96 "
             "90 92 Z",
             (62, 108, 68, 112), (70, 116, 84, 108)),
}


def body_layer(pose):
    far, thigh, shin, far_boot, boot = LEGS[pose]
    defs = (lin_grad("suit", [(0, "#ffffff"), (0.6, SUIT), (1, SUIT_SHADE)], 0, 0, 0, 1) +
            lin_grad("leg", [(0, "#5a7cd0"), (1, "#2c4490")], 0, 0, 0, 1))
    body = ""
    # Far leg, in shade behind.
    body += shape(far, "#25397a")
    body += ('<path d="M%d %d L%d %d" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
             % (far_boot[0], far_boot[1], far_boot[2], far_boot[3], SUIT_SHADE))
    # Near leg: dark tights, white boot.
    body += shape(thigh, "url(#leg)")
    body += shape(shin, "url(#leg)")
    x0, y0, x1, y1 = boot
    body += ('<path d="M%s %s L%s %s" stroke="%s" stroke-width="7" stroke-linecap="round"/>'
             % (x0 + 2, (y0 + y1) / 2.0, x1 - 2, (y0 + y1) / 2.0 if pose != "LEFT" else y1, BOOT)
             if pose != "LEFT" else
             '<path d="M72 118 L82 106" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % BOOT)
    body += ('<path d="M%s %s l0 0" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
             % (x1 - 1, (y0 + y1) / 2.0, CYAN))
    # Torso: white suit with a dark inner layer and cyan lines.
    body += shape("M104 46 C112 46 118 50 119 56 C120 62 114 66 104 68 L90 70 C86 64 88 56 96 50 Z",
                  "url(#suit)")
    body += shape("M104 50 C110 52 112 56 110 62 L102 64 C104 58 104 54 100 52 Z", NAVY2,
                  outline=False)
    body += ('<path d="M96 52 C100 56 100 62 98 68" fill="none" stroke="%s" stroke-width="1.8"/>'
             % CYAN)
    body += ('<path d="M108 48 L114 50" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % CYAN)
    # Belt.
    body += shape("M88 66 L104 64 L105 70 L89 73 Z", NAVY1)
    body += '<rect x="95" y="65.5" width="5" height="5" rx="1" fill="%s"/>' % CYAN
    # Neck.
    body += shape("M108 40 L116 42 L114 48 L106 48 Z", SKIN)
    return defs, body


def head_layer(blink):
    defs = (lin_grad("hair", [(0, "#ffffff"), (0.45, HAIR), (1, HAIR_SHADE)], 0, 0, 0, 1) +
            lin_grad("face", [(0, SKIN), (1, "#ffd6c6")], 0, 0, 0, 1) +
            rad_grad("iris", [(0, "#c8fbff"), (0.45, IRIS), (1, IRIS_DARK)], 0.5, 0.35, 0.6))
    body = ""
    # Flowing hair behind the head.
    body += shape("M118 10 C102 4 84 10 74 20 C66 26 56 26 42 28 C54 34 64 36 74 38 "
                  "C62 42 52 46 40 48 C58 52 76 50 88 46 C96 48 104 46 110 42 Z", "url(#hair)")
    body += ('<path d="M108 16 C94 14 80 20 70 28 M104 30 C92 34 78 40 60 44" fill="none" '
             'stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % HAIR_SHADE)
    # Face.
    body += shape("M110 18 C120 12 134 18 136 28 C138 36 134 42 128 46 C122 48 114 46 108 40 Z",
                  "url(#face)")
    body += '<ellipse cx="131" cy="38" rx="3" ry="1.8" fill="#ffb0b0" opacity="0.6"/>'
    # Eye.
    if blink == 0:
        body += ('<ellipse cx="126.5" cy="31" rx="3.6" ry="4.6" fill="#ffffff"/>'
                 '<ellipse cx="127.3" cy="31.6" rx="2.8" ry="3.9" fill="url(#iris)"/>'
                 '<ellipse cx="127.6" cy="32.2" rx="1.2" ry="1.8" fill="%s"/>'
                 '<circle cx="126.2" cy="29.6" r="1.1" fill="#ffffff"/>' % OUTLINE)
        body += ('<path d="M122 27 Q126.5 24.6 131 27.4" fill="none" stroke="%s" stroke-width="2" '
                 'stroke-linecap="round"/>' % OUTLINE)
    elif blink == 1:
        body += ('<ellipse cx="127.3" cy="32.6" rx="2.8" ry="2.2" fill="url(#iris)"/>'
                 '<path d="M122.4 31 Q126.5 29.6 130.8 31.2" fill="none" stroke="%s" '
                 'stroke-width="2" stroke-linecap="round"/>' % OUTLINE)
    else:
        body += ('<path d="M122.4 32 Q126.5 34.6 130.8 32" fill="none" stroke="%s" '
                 'stroke-width="2" stroke-linecap="round"/>' % OUTLINE)
    body += ('<path d="M121 24.6 Q125 23 128 24" fill="none" stroke="%s" stroke-width="1.2" '
             'stroke-linecap="round"/>' % HAIR_DARK)
    # Mouth.
    body += ('<path d="M128.6 41.4 Q130.6 42.6 132.4 41.2" fill="none" stroke="#b0505a" '
             'stroke-width="1.2" stroke-linecap="round"/>')
    # Bangs and side lock.
    body += shape("M106 22 C108 12 120 8 130 10 C136 12 139 18 138 24 C136 22 134 21 132 24 "
                  "C131 20 128 19 126 22 C124 19 120 19 118 24 C116 20 112 20 110 28 Z",
                  "url(#hair)")
    body += shape("M110 24 C106 32 106 40 110 50 C113 42 115 34 114 26 Z", "url(#hair)")
    # Headset: band and ear piece with a light.
    body += ('<path d="M112 12 C120 8 130 9 136 15" fill="none" stroke="%s" stroke-width="2.6" '
             'stroke-linecap="round"/>' % CYAN_DARK)
    body += shape("M104 24 L112 22 L114 32 L106 34 Z", GUN)
    body += '<rect x="107" y="26" width="4" height="4" fill="%s"/>' % CYAN
    body += shape("M104 24 L96 12 L100 12 L108 23 Z", CYAN_MID)
    return defs, body


def rifle_layer(recoil):
    """Rifle with her arms; recoil 0, 1 (hardest kick) or 2 (coming back)."""
    dx = [0, -4, -2][recoil]
    rot = [0, -3, -1.5][recoil]
    defs = (lin_grad("gun", [(0, "#eef4ff"), (0.5, GUN), (1, GUN_SHADE)], 0, 0, 0, 1) +
            lin_grad("glove", [(0, "#ffffff"), (1, SUIT_SHADE)], 0, 0, 0, 1) +
            blur_filter("cg", 1.5))
    body = '<g transform="translate(%d 0) rotate(%s 100 60)">' % (dx, fmt(rot))
    # Far arm reaching to the fore grip.
    body += shape("M110 50 C118 54 126 58 134 60 L132 66 C124 64 114 60 106 56 Z", SUIT_SHADE)
    body += shape("M132 58 C136 58 140 60 140 63 C140 66 136 67 133 66 Z", "url(#glove)")
    # Stock, receiver, barrel, muzzle brake.
    body += shape("M78 56 L98 52 L100 64 L80 70 C76 66 76 60 78 56 Z", GUN_SHADE)
    body += shape("M96 50 H134 L137 55 H160 V61 H137 L134 66 H112 L108 74 H100 L98 64 Z",
                  "url(#gun)")
    body += shape("M158 54 H168 V62 H158 Z", GUN_DARK)
    body += '<rect x="160" y="56" width="6" height="1.5" fill="%s"/>' % CYAN
    # Scope.
    body += shape("M110 42 H130 V48 H110 Z", GUN_DARK)
    body += '<rect x="127" y="43" width="3" height="4" fill="%s"/>' % CYAN
    body += '<path d="M116 48 V51 M124 48 V51" stroke="%s" stroke-width="2"/>' % OUTLINE
    # Energy cell with glow.
    body += '<rect x="114" y="56" width="16" height="5" rx="1" fill="%s" filter="url(#cg)"/>' % CYAN
    body += '<rect x="114" y="56" width="16" height="5" rx="1" fill="#dffcff"/>'
    body += '<path d="M138 58 H156" stroke="%s" stroke-width="1.2" opacity="0.9"/>' % CYAN_DARK
    # Near arm: shoulder to the grip.
    body += shape("M98 50 C104 50 108 56 106 64 L100 68 C96 62 94 56 98 50 Z", "url(#glove)")
    body += shape("M100 64 C104 62 110 62 114 64 L114 70 C108 71 102 71 98 68 Z", "url(#glove)")
    body += shape("M112 62 C116 61 119 64 118 68 C117 71 113 71 111 69 Z", "url(#glove)")
    body += '<path d="M101 66 H108" stroke="%s" stroke-width="1.6"/>' % CYAN
    body += "</g>"
    return defs, body


def flash_layer(strong):
    cx, cy = 172, 58
    s = 1.0 if strong else 0.65
    defs = blur_filter("fg", 3) + rad_grad("fc", [(0, "#ffffff"), (0.4, "#d8ffff"),
                                                  (1, CYAN, 0.0)])
    body = ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.85" filter="url(#fg)"/>'
            % (cx + 4 * s, cy, fmt(14 * s), fmt(8 * s), CYAN))
    body += ('<path d="M%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s Z" fill="#e8ffff"/>'
             % (cx - 4, cy, cx + 2, fmt(cy - 6 * s), cx + 6, fmt(cy - 2 * s), fmt(cx + 18 * s), cy,
                cx + 6, fmt(cy + 2 * s), cx + 2, fmt(cy + 6 * s), cx, fmt(cy + 2), cx - 4, cy))
    body += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#fc)"/>'
             % (cx + 2, cy, fmt(7 * s), fmt(4.5 * s)))
    return defs, body


def write_layer(name, defs_body):
    defs, body = defs_body
    write(name, W, H, body, defs, view=VIEW)


def sprite_layers():
    write_layer("PIC_DEVOROZ_WING", wing_layer())
    for pose in ("DEFAULT", "RIGHT", "LEFT"):
        for f in range(3):
            write_layer("PIC_DEVOROZ_%sSKART_%02d" % (pose, f + 1), skirt_layer(pose, f))
        write_layer("PIC_DEVOROZ_%s_01" % pose, body_layer(pose))
    for b in range(3):
        write_layer("PIC_DEVOROZ_HEAD_%02d" % (b + 1), head_layer(b))
    for r in range(3):
        write_layer("PIC_DEVOROZ_RIFLE_%02d" % (r + 1), rifle_layer(r))
    write_layer("PIC_DEVOROZ_RIFLEFLASH_01", flash_layer(True))
    write_layer("PIC_DEVOROZ_RIFLEFLASH_02", flash_layer(False))


# ---------------------------------------------------------------------------------------------
# Standing portraits (220 x 360), dialogue faces and the HUD portrait share one drawing.

EXPRESSIONS = {
    # brows: (inner y offset, outer y offset); eyes: open/narrow/happy/side; mouth kind
    1: dict(brow=(0, 0), eyes="open", mouth="smile", look=0),
    2: dict(brow=(5, -2), eyes="narrow", mouth="line", look=0),
    3: dict(brow=(-3, 3), eyes="open", mouth="o", look=3, sweat=True),
    4: dict(brow=(8, -4), eyes="narrow", mouth="shout", look=0, anger=True),
    5: dict(brow=(-2, -2), eyes="happy", mouth="grin", look=0),
}


def portrait_defs():
    return (lin_grad("phair", [(0, "#ffffff"), (0.4, HAIR), (1, HAIR_SHADE)], 0, 0, 0, 1) +
            lin_grad("phairback", [(0, HAIR_SHADE), (1, HAIR_DARK)], 0, 0, 0, 1) +
            lin_grad("pface", [(0, SKIN), (1, "#ffd4c2")], 0, 0, 0, 1) +
            rad_grad("piris", [(0, "#d8fcff"), (0.4, IRIS), (0.85, IRIS_DARK), (1, "#062a5a")],
                     0.5, 0.3, 0.65) +
            lin_grad("psuit", [(0, "#ffffff"), (0.5, SUIT), (1, SUIT_SHADE)], 0, 0, 1, 1) +
            lin_grad("pwing", [(0, "#ffffff", 0.9), (0.4, CYAN, 0.75), (1, CYAN_DARK, 0.4)],
                     0.5, 0, 0.5, 1) +
            blur_filter("pglow", 4))


def eye(cx, cy, kind, look, mirror):
    s = ""
    if kind == "happy":
        return ('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="%s" stroke-width="4" '
                'stroke-linecap="round"/>' % (cx - 10, cy + 3, cx, cy - 9, cx + 10, cy + 3, OUTLINE))
    top = cy - (8 if kind == "narrow" else 12)
    s += ('<path d="M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" fill="#ffffff"/>'
          % (cx - 10, cy, cx - 9, top, cx + 9, top, cx + 10, cy, cx + 9, cy + 12, cx - 9, cy + 12,
             cx - 10, cy))
    ix = cx + look
    s += '<ellipse cx="%s" cy="%s" rx="7.5" ry="%s" fill="url(#piris)"/>' % (ix, cy + 2, 10)
    s += '<ellipse cx="%s" cy="%s" rx="3.2" ry="4.6" fill="#05203c"/>' % (ix, cy + 3)
    s += '<circle cx="%s" cy="%s" r="2.8" fill="#ffffff"/>' % (ix - 3, cy - 2)
    s += '<circle cx="%s" cy="%s" r="1.4" fill="#ffffff" opacity="0.8"/>' % (ix + 3, cy + 7)
    if kind == "narrow":
        # Upper lid lowered: cover the top of the eye with skin.
        s += ('<path d="M%s %s C%s %s %s %s %s %s L%s %s L%s %s Z" fill="url(#pface)"/>'
              % (cx - 11, cy - 1, cx - 6, cy - 5, cx + 6, cy - 5, cx + 11, cy - 1, cx + 11, cy - 16,
                 cx - 11, cy - 16))
        lash_y = cy - 3
    else:
        lash_y = cy - 9
    outer = cx + 12 if not mirror else cx - 12
    inner = cx - 10 if not mirror else cx + 10
    s += ('<path d="M%s %s Q%s %s %s %s L%s %s" fill="none" stroke="%s" stroke-width="3.6" '
          'stroke-linecap="round" stroke-linejoin="round"/>'
          % (inner, lash_y + 5, cx, lash_y - 3 if kind != "narrow" else lash_y - 1, outer - (2 if not mirror else -2),
             lash_y + 2, outer, lash_y + 4, OUTLINE))
    s += ('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="%s" stroke-width="1.2" opacity="0.6"/>'
          % (cx - 8, cy + 12, cx, cy + 14, cx + 8, cy + 12, OUTLINE))
    return s


def mouth(kind):
    if kind == "smile":
        return ('<path d="M104 129 Q111 134 118 129" fill="none" stroke="#a04050" stroke-width="2.2" '
                'stroke-linecap="round"/>')
    if kind == "line":
        return ('<path d="M105 131 L117 130" fill="none" stroke="#a04050" stroke-width="2.2" '
                'stroke-linecap="round"/>')
    if kind == "o":
        return '<ellipse cx="112" cy="131" rx="3" ry="3.6" fill="#8a2c3c"%s/>' % o()
    if kind == "shout":
        return ('<path d="M101 126 L123 126 L114 138 Z" fill="#8a2c3c" stroke="%s" stroke-width="2" '
                'stroke-linejoin="round"/><path d="M103 127 L121 127 L119 129.5 L105 129.5 Z" '
                'fill="#ffffff"/>' % OUTLINE)
    # grin
    return ('<path d="M100 125 Q111 124 122 125 Q118 139 111 139 Q104 139 100 125 Z" '
            'fill="#8a2c3c" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
            '<path d="M106 134 Q111 131 116 134 Q111 138 106 134 Z" fill="#ff8a9a"/>' % OUTLINE)


def portrait_head(expr):
    e = EXPRESSIONS[expr]
    s = ""
    # Neck.
    s += shape("M98 130 L124 130 L126 166 L96 166 Z", "#f6c8b6")
    s += '<path d="M98 136 L124 136 L125 146 C116 152 106 152 97 146 Z" fill="%s"/>' % SKIN_SHADE
    # Face.
    s += shape("M74 74 C72 108 90 136 111 146 C132 136 150 108 148 74 C140 50 84 50 74 74 Z",
               "url(#pface)")
    s += '<ellipse cx="88" cy="118" rx="7" ry="4" fill="#ff9aa6" opacity="0.45"/>'
    s += '<ellipse cx="134" cy="118" rx="7" ry="4" fill="#ff9aa6" opacity="0.45"/>'
    # Eyes, brows, nose, mouth.
    s += eye(92, 102, e["eyes"], e["look"], True)
    s += eye(130, 102, e["eyes"], e["look"], False)
    bi, bo = e["brow"]
    s += ('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="%s" stroke-width="3" '
          'stroke-linecap="round"/>' % (80, 84 + bo, 90, 80 + (bo + bi) / 2, 102, 84 + bi,
                                          HAIR_DARK))
    s += ('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="%s" stroke-width="3" '
          'stroke-linecap="round"/>' % (120, 84 + bi, 132, 80 + (bo + bi) / 2, 142, 84 + bo,
                                          HAIR_DARK))
    s += ('<path d="M113 116 L115 120 L112 121" fill="none" stroke="#d08a7a" stroke-width="1.6" '
          'stroke-linecap="round"/>')
    s += mouth(e["mouth"])
    # Front hair: fringe and side locks.
    s += shape("M66 86 C60 50 84 26 112 26 C142 26 164 48 156 88 C152 78 148 72 144 70 "
               "C146 80 142 88 138 92 C136 80 130 70 124 66 C124 76 120 84 114 88 "
               "C114 78 110 70 104 66 C102 76 96 84 88 88 C90 80 88 74 86 70 C80 74 74 80 66 86 Z",
               "url(#phair)")
    s += shape("M70 84 C64 110 66 140 74 172 C80 150 82 120 80 92 Z", "url(#phair)")
    s += shape("M152 84 C158 110 156 140 148 172 C142 150 140 120 142 92 Z", "url(#phair)")
    s += ('<path d="M90 36 C100 30 118 30 130 36" fill="none" stroke="#ffffff" stroke-width="4" '
          'stroke-linecap="round" opacity="0.9"/>')
    s += ('<path d="M100 70 C98 76 94 82 90 86 M122 68 C124 74 126 80 130 86 M74 78 C76 90 76 110 76 140 '
          'M148 78 C146 90 146 110 148 140" fill="none" stroke="%s" stroke-width="1.6" '
          'stroke-linecap="round" opacity="0.6"/>' % HAIR_SHADE)
    # Headset.
    s += ('<path d="M70 64 C76 30 148 30 152 64" fill="none" stroke="%s" stroke-width="5" '
          'stroke-linecap="round"/>' % CYAN_DARK)
    for x in (66, 146):
        s += shape("M%d 88 h10 v24 h-10 Z" % x, GUN)
        s += '<rect x="%d" y="94" width="4" height="12" fill="%s"/>' % (x + 3, CYAN)
    s += shape("M66 90 L54 66 L60 64 L72 88 Z", CYAN_MID)
    s += shape("M156 90 L168 66 L162 64 L150 88 Z", CYAN_MID)
    if e.get("sweat"):
        s += ('<path d="M154 60 C150 68 150 74 154 76 C158 74 158 68 154 60 Z" fill="#bff4ff"%s/>'
              % o())
    if e.get("anger"):
        s += ('<path d="M150 44 l4 6 M158 42 l-2 7 M148 54 l7 -2 M160 52 l-6 -1" stroke="#ff3c5a" '
              'stroke-width="3.2" stroke-linecap="round"/>')
    return s


def portrait_back_hair():
    s = shape("M62 60 C58 30 84 14 112 14 C144 14 166 34 162 70 C170 120 176 190 186 262 "
              "C160 270 140 250 140 200 L84 200 C82 250 62 270 36 262 C48 190 56 120 62 60 Z",
              "url(#phairback)")
    # Strands.
    s += ('<path d="M64 120 C60 170 54 220 46 256 M160 120 C166 170 172 220 178 256 '
          'M70 160 C68 200 64 230 58 258 M154 160 C158 200 162 230 168 258" fill="none" '
          'stroke="%s" stroke-width="2" stroke-linecap="round" opacity="0.55"/>' % HAIR_DARK)
    s += ('<path d="M60 110 C58 150 56 180 52 210 M164 110 C166 150 168 180 172 210" fill="none" '
          'stroke="#ffffff" stroke-width="2" stroke-linecap="round" opacity="0.35"/>')
    return s


def portrait_body(expr):
    s = ""
    # Wings spreading behind her shoulders.
    for side in (-1, 1):
        def X(x):
            return 110 + side * (x - 110)
        d = ("M%s 180 C%s 150 %s 120 %s 96 C%s 130 %s 160 %s 200 Z" %
             (X(130), X(160), X(190), X(218), X(206), X(186), X(150)))
        d2 = ("M%s 196 C%s 180 %s 170 %s 168 C%s 186 %s 204 %s 222 Z" %
              (X(134), X(170), X(196), X(220), X(204), X(180), X(150)))
        for dd in (d, d2):
            s += '<path d="%s" fill="%s" opacity="0.5" filter="url(#pglow)"/>' % (dd, CYAN)
            s += shape(dd, "url(#pwing)")
    s += portrait_back_hair()
    # Torso: white suit with a dark inner panel and cyan lines.
    s += shape("M60 190 C64 170 84 162 98 160 L124 160 C138 162 158 170 162 190 L168 260 "
               "L172 360 L50 360 L54 260 Z", "url(#psuit)")
    s += shape("M98 160 L110 186 L124 160 L130 164 L114 210 L106 210 L92 164 Z", NAVY2)
    s += ('<path d="M110 190 V360 M76 200 C80 240 82 280 84 360 M144 200 C140 240 138 280 136 360" '
          'fill="none" stroke="%s" stroke-width="3"/>' % CYAN)
    s += '<circle cx="110" cy="224" r="7" fill="%s"%s/><circle cx="110" cy="224" r="3" fill="#fff"/>' % (CYAN, o())
    # Shoulder guards.
    s += shape("M56 186 C58 170 76 164 92 168 C86 180 74 190 56 196 Z", GUN)
    s += shape("M164 186 C162 170 144 164 128 168 C134 180 146 190 164 196 Z", GUN)
    # Arms down at her sides.
    s += shape("M56 192 C48 230 44 270 46 320 L62 320 C62 280 66 240 72 204 Z", "url(#psuit)")
    s += shape("M164 192 C172 230 176 270 174 320 L158 320 C158 280 154 240 148 204 Z",
               "url(#psuit)")
    return s


def portrait_gesture(expr):
    glove = "#f4f8ff"
    if expr == 2:  # rifle held across the chest
        return (shape("M30 300 L186 188 L194 198 L40 312 Z", GUN_SHADE) +
                shape("M120 232 L176 192 L184 204 L128 244 Z", GUN) +
                '<rect x="150" y="204" width="16" height="6" fill="%s" transform="rotate(-36 158 207)"/>'
                % CYAN + shape("M124 236 C132 230 142 234 140 244 C136 252 124 250 122 244 Z", glove))
    if expr == 3:  # finger at the chin
        return (shape("M150 250 C148 220 140 190 126 164 L138 156 C154 184 164 220 166 252 Z",
                      "url(#psuit)") +
                shape("M122 150 C130 142 142 148 140 160 C136 166 126 166 122 160 Z", glove))
    if expr == 4:  # clenched fist raised
        return (shape("M166 196 C182 190 192 176 192 158 L178 156 C176 170 170 178 160 182 Z",
                      "url(#psuit)") +
                shape("M176 136 C190 132 200 140 198 154 C196 164 180 166 176 158 Z", glove) +
                '<path d="M182 142 H194 M182 148 H195" stroke="%s" stroke-width="1.6"/>' % OUTLINE)
    if expr == 5:  # victory sign by her face
        return (shape("M166 196 C180 186 186 170 184 150 L170 150 C170 166 166 176 158 184 Z",
                      "url(#psuit)") +
                shape("M168 128 L172 104 L178 105 L176 128 Z", glove) +
                shape("M178 130 L188 108 L194 111 L184 132 Z", glove) +
                shape("M166 128 C176 124 188 128 188 140 C186 152 170 154 166 144 Z", glove))
    return ""


def portraits():
    for expr in range(1, 6):
        body = portrait_body(expr) + portrait_head(expr) + portrait_gesture(expr)
        write("PIC_JINBUTU_KM_%d" % expr, 220, 360, body, portrait_defs())


# A thin rim around the dialogue faces (in the 124-unit view of the face crop).
FACE_FRAME = ('<rect x="51.5" y="43.5" width="121" height="121" rx="6" fill="none" stroke="%s" '
              'stroke-width="3"/>' % CYAN)


def faces():
    for expr in range(1, 6):
        bg = ('<rect x="50" y="42" width="124" height="124" fill="url(#fbg)"/>'
              '<path d="M50 150 L174 120 V166 H50 Z" fill="%s" opacity="0.25"/>' % CYAN)
        defs = portrait_defs() + lin_grad("fbg", [(0, "#1e4a8c"), (1, NAVY0)])
        body = bg + portrait_body(expr) + portrait_head(expr) + FACE_FRAME
        write("PIC_KAIWA_DEVOROZ%d" % expr, 64, 64, body, defs, view="50 42 124 124")
    # HUD: a band across her eyes, framed.
    defs = portrait_defs() + lin_grad("fbg", [(0, "#1e4a8c"), (1, NAVY0)])
    body = ('<rect x="54" y="80" width="114" height="42" fill="url(#fbg)"/>' + portrait_body(2) +
            portrait_head(2) +
            '<rect x="55.5" y="81.5" width="111" height="39" rx="4" fill="none" stroke="%s" '
            'stroke-width="3"/>' % CYAN)
    write("PIC_FAITH_DEVOROZ", 60, 22, body, defs, view="54 80 114 42")


# ---------------------------------------------------------------------------------------------
# Dodode: a small round navigator with cat ears, an antenna and little wings.

def dodode(full_wings):
    defs = (rad_grad("dfur", [(0, "#ffffff"), (0.6, "#ece6ff"), (1, "#a89ee0")], 0.4, 0.35, 0.7) +
            rad_grad("deye", [(0, "#e0fdff"), (0.45, IRIS), (1, IRIS_DARK)], 0.5, 0.3, 0.7) +
            blur_filter("dg", 2) +
            lin_grad("dwing", [(0, "#ffffff", 0.9), (1, CYAN, 0.7)], 0, 0, 1, 1))
    s = ""
    if full_wings:
        s += shape("M12 36 C2 28 0 18 4 12 C8 20 14 24 18 28 Z", "url(#dwing)")
        s += shape("M52 36 C62 28 64 18 60 12 C56 20 50 24 46 28 Z", "url(#dwing)")
    # Antenna.
    s += '<path d="M32 14 C32 8 36 6 38 4" fill="none" stroke="%s" stroke-width="2.4"/>' % OUTLINE
    s += '<circle cx="39" cy="4" r="4" fill="%s" filter="url(#dg)"/>' % CYAN
    s += '<circle cx="39" cy="4" r="2.6" fill="#e8ffff"%s/>' % o()
    # Ears.
    s += shape("M14 22 L12 6 L26 14 Z", "url(#dfur)")
    s += shape("M50 22 L52 6 L38 14 Z", "url(#dfur)")
    s += '<path d="M15 17 L14 10 L21 14 Z M49 17 L50 10 L43 14 Z" fill="%s"/>' % CYAN
    # Round body.
    s += '<circle cx="32" cy="36" r="22" fill="url(#dfur)"%s/>' % o()
    s += ('<path d="M14 44 C18 54 26 58 32 58 C40 58 48 54 52 44" fill="none" stroke="#b8aee8" '
          'stroke-width="1.6"/>')
    # Eyes and mouth.
    for x in (23, 41):
        s += '<ellipse cx="%d" cy="34" rx="6" ry="7.5" fill="url(#deye)"%s/>' % (x, o())
        s += '<ellipse cx="%d" cy="35" rx="2.4" ry="3.2" fill="#05203c"/>' % x
        s += '<circle cx="%d" cy="31" r="2.2" fill="#ffffff"/>' % (x - 2)
    s += ('<path d="M27 45 Q29.5 48 32 45 Q34.5 48 37 45" fill="none" stroke="%s" '
          'stroke-width="1.8" stroke-linecap="round"/>' % OUTLINE)
    s += '<ellipse cx="17" cy="43" rx="3.5" ry="2" fill="#ff9ab8" opacity="0.6"/>'
    s += '<ellipse cx="47" cy="43" rx="3.5" ry="2" fill="#ff9ab8" opacity="0.6"/>'
    return defs, s


def dodode_pictures():
    defs, body = dodode(False)
    defs += lin_grad("fbg", [(0, "#4a2c8c"), (1, NAVY0)])
    bg = '<rect x="-4" y="-4" width="72" height="72" fill="url(#fbg)"/>'
    frame = ('<rect x="-3.3" y="-3.3" width="70.6" height="70.6" rx="3.5" fill="none" '
             'stroke="%s" stroke-width="1.7"/>' % CYAN)
    write("PIC_DODODE", 64, 64, bg + body + frame, defs, view="-4 -4 72 72")
    defs, body = dodode(True)
    write("PIC_DODODE3", 28, 28, body, defs, view="0 -2 64 64")


def make():
    sprite_layers()
    portraits()
    faces()
    dodode_pictures()
