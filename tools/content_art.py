"""Sprites, the balloon skeleton and sounds of the gameplay content, drawn and synthesised from the
descriptions below. Run through tools/gen_content.py."""

import math

from content_lib import (circle, ellipse, line, linear, poly, radial, rect, shadow, shift, star, stroke,
                         wave, write_json)

# ----------------------------------------------------------------------------------------------------------
# Balloons: twenty skins. Each body is one picture (pattern clipped to the body with "atop"), some have a
# tail picture hanging from the knot. The balloon's skeleton puts tail, string and body together.
# ----------------------------------------------------------------------------------------------------------

BODY_W, BODY_H = 84, 104
BODY_C = (42, 58)          # centre of the ellipse = the sprite's pivot
BODY_R = (35, 43)


def body_base(light, body, dark):
    cx, cy = BODY_C
    return [
        ellipse(BODY_C, BODY_R, radial((cx - 12, cy + 18), 70, [[0, light], [0.5, body], [1, dark]]),
                stroke=stroke(1.5, dark), shadow=shadow(0, -2, 3, "#00000030")),
        poly([(cx - 6, 8), (cx + 6, 8), (cx, 16)], dark),
    ]


def shine():
    cx, cy = BODY_C
    return [
        ellipse((cx - 14, cy + 20), (7, 13), "#FFFFFFA0", rotation=-28, blend="atop"),
        circle((cx - 20, cy + 2), 3, "#FFFFFF70", blend="atop"),
    ]


def atop(layers):
    for l in layers:
        l["blend"] = "atop"
    return layers


def pattern_dots(color, r=4.5, step=15, offset=(0, 0)):
    cx, cy = BODY_C
    out = []
    for j in range(-3, 4):
        for i in range(-3, 4):
            x = cx + i * step + (step / 2 if j % 2 else 0) + offset[0]
            y = cy + j * step + offset[1]
            out.append(circle((x, y), r, color))
    return atop(out)


def pattern_stripes(colors, height, y0, angle=0):
    cx, _ = BODY_C
    out = []
    y = y0
    for c in colors:
        out.append(rect((cx, y), (110, height), c, rotation=angle))
        y -= height
    return atop(out)


def pattern_diagonal(color, width=7, gap=18):
    cx, cy = BODY_C
    return atop([rect((cx + k * gap, cy), (width, 150), color, rotation=-35) for k in range(-4, 5)])


def pattern_waves(color):
    cx, cy = BODY_C
    return atop([line(wave(cx - 40, cx + 40, cy + dy, 3.5, 2.5), 3, color) for dy in (-22, -8, 6, 20)])


def pattern_face(color):
    cx, cy = BODY_C
    return atop([
        ellipse((cx - 11, cy + 8), (4, 6), color), ellipse((cx + 11, cy + 8), (4, 6), color),
        line([(cx - 16, cy - 8), (cx - 9, cy - 15), (cx, cy - 17), (cx + 9, cy - 15), (cx + 16, cy - 8)], 3.5,
             color),
        circle((cx - 20, cy - 6), 4, "#FF8A8A80"), circle((cx + 20, cy - 6), 4, "#FF8A8A80"),
    ])


def pattern_star(color, edge):
    cx, cy = BODY_C
    return atop([star((cx, cy + 2), 22, 10, 5, color, stroke=stroke(1.5, edge))])


def pattern_heart(color):
    cx, cy = BODY_C
    return atop([
        circle((cx - 8, cy + 6), 10, color), circle((cx + 8, cy + 6), 10, color),
        poly([(cx - 17.5, cy + 2), (cx + 17.5, cy + 2), (cx, cy - 18)], color),
    ])


def pattern_sky_clouds():
    cx, cy = BODY_C
    out = []
    for (x, y, s) in ((cx - 12, cy + 10, 1.0), (cx + 14, cy - 14, 0.8)):
        out += [circle((x - 7 * s, y), 6 * s, "#FFFFFFD0"), circle((x, y + 4 * s), 8 * s, "#FFFFFFD0"),
                circle((x + 8 * s, y), 6 * s, "#FFFFFFD0"), rect((x, y - 3 * s), (22 * s, 7 * s), "#FFFFFFD0")]
    return atop(out)


def pattern_segments(color):
    cx, cy = BODY_C
    out = []
    for k in (-2, -1, 0, 1, 2):
        x = cx + k * 13
        out.append(line([(x, cy - 44), (x + k * 4, cy), (x, cy + 44)], 2, color))
    out.append(poly([(cx, 100), (cx + 12, 103), (cx + 4, 96)], "#4CAF50"))
    return atop(out)


def pattern_scallops(color):
    cx, cy = BODY_C
    out = []
    for j, y in enumerate(range(cy - 36, cy + 44, 13)):
        for i in range(-4, 5):
            out.append(circle((cx + i * 12 + (6 if j % 2 else 0), y), 6, color, stroke=stroke(1.5, "#FFFFFF60")))
    return atop(out)


def pattern_tiny_stars(color):
    cx, cy = BODY_C
    spots = [(-18, 18), (6, 28), (20, 8), (-6, -4), (16, -20), (-20, -18), (0, -30), (-26, 4), (26, 24)]
    return atop([star((cx + x, cy + y), 4.5 if i % 3 else 6, 2, 4 if i % 2 else 5, color)
                 for i, (x, y) in enumerate(spots)])


def pattern_zigzag(color):
    cx, cy = BODY_C
    pts = [(cx - 44 + i * 8, cy + (6 if i % 2 else -6)) for i in range(12)]
    pts2 = [(x, y - 20) for (x, y) in pts]
    return atop([line(pts, 4, color), line(pts2, 3, color)])


def pattern_streaks(color):
    cx, cy = BODY_C
    return atop([rect((cx + dx, cy + dy), (60, 4), color, radius=2, rotation=30)
                 for dx, dy in ((-8, 22), (4, 6), (-4, -12), (10, -26))])


def pattern_snowflake(color):
    cx, cy = BODY_C
    out = []
    for k in range(3):
        a = math.radians(90 + k * 60)
        dx, dy = 22 * math.cos(a), 22 * math.sin(a)
        out.append(line([(cx - dx, cy - dy), (cx + dx, cy + dy)], 3, color))
        for sgn in (1, -1):
            bx, by = cx + sgn * dx * 0.6, cy + sgn * dy * 0.6
            for side in (-1, 1):
                b = a + side * math.radians(40)
                out.append(line([(bx, by), (bx + sgn * 8 * math.cos(b), by + sgn * 8 * math.sin(b))], 2, color))
    out += [circle((cx - 22, cy + 24), 2, color), circle((cx + 24, cy - 22), 2.5, color),
            circle((cx + 18, cy + 26), 1.5, color)]
    return atop(out)


def pattern_cracks(color, glow):
    cx, cy = BODY_C
    return atop([
        circle((cx + 10, cy - 12), 9, glow), circle((cx - 14, cy + 14), 7, glow),
        line([(cx - 30, cy + 10), (cx - 14, cy + 4), (cx - 8, cy + 16), (cx + 4, cy + 12)], 2.5, color),
        line([(cx - 8, cy - 30), (cx - 2, cy - 14), (cx + 14, cy - 8), (cx + 30, cy - 14)], 2.5, color),
        line([(cx - 2, cy - 14), (cx - 16, cy - 20)], 2, color),
        line([(cx + 14, cy - 8), (cx + 18, cy + 10), (cx + 28, cy + 18)], 2, color),
    ])


def pattern_galaxy():
    cx, cy = BODY_C
    out = [ellipse((cx + 2, cy - 2), (30, 12), radial((cx + 2, cy - 2), 30,
                                                      [[0, "#FFD6FF90"], [0.6, "#B46CFF50"], [1, "#00000000"]]),
                   rotation=25)]
    spiral = [(cx + 2 + (4 + t * 3.2) * math.cos(t * 0.8), cy - 2 + (4 + t * 3.2) * math.sin(t * 0.8) * 0.6)
              for t in range(0, 12)]
    out.append(line(spiral, 2, "#E8C8FFB0"))
    out += pattern_tiny_stars("#FFFFFF")[:6]
    return atop(out)


def pattern_rings(color):
    cx, cy = BODY_C
    out = [ellipse((cx, cy), (26 - 8 * k, 32 - 10 * k), None, stroke=stroke(2, color)) for k in range(3)]
    out.append(star((cx + 18, cy + 22), 7, 2, 4, "#FFFFFF"))
    out.append(star((cx - 20, cy - 18), 5, 1.5, 4, "#FFFFFFC0"))
    return atop(out)


def pattern_rainbow():
    return pattern_stripes(["#FF4B4B", "#FF9A2E", "#FFE24A", "#5FD35A", "#4AA8FF", "#9A6BFF"], 15, 100)


# Tails: pictures that hang from the knot (pivot at the top centre).
TAIL_W, TAIL_H = 44, 110


def tail_curly(color):
    pts = []
    for i in range(60):
        t = i / 59
        y = 108 - t * 100
        x = 22 + 9 * math.sin(t * 5 * math.pi) * (0.4 + 0.6 * t)
        pts.append((x, y))
    return [line(pts, 3, color)]


def tail_bow(color, dark):
    return [
        poly([(22, 106), (8, 96), (10, 86), (22, 98)], color, stroke=stroke(1, dark)),
        poly([(22, 106), (36, 96), (34, 86), (22, 98)], color, stroke=stroke(1, dark)),
        circle((22, 100), 4, dark),
        line([(20, 98), (14, 70), (18, 40), (12, 12)], 3, color),
        line([(24, 98), (30, 72), (26, 44), (32, 16)], 3, color),
    ]


def tail_long(color):
    pts = [(22 + 7 * math.sin(t / 20 * 3 * math.pi), 108 - t * 5) for t in range(21)]
    return [line(pts, 6, color), line([(x + 1.5, y) for (x, y) in pts], 2, "#FFFFFF50")]


def tail_streamers(colors):
    out = []
    for k, c in enumerate(colors):
        off = (k - (len(colors) - 1) / 2) * 5
        pts = [(22 + off + 5 * math.sin(t / 16 * 2.5 * math.pi + k), 108 - t * 6) for t in range(17)]
        out.append(line(pts, 2.5, c))
    return out


def tail_stars(color, starc):
    pts = [(22 + 6 * math.sin(t / 16 * 2 * math.pi), 108 - t * 6) for t in range(17)]
    out = [line(pts, 3, color)]
    for k, (x, y) in enumerate(pts[3::4]):
        out.append(star((x, y), 6, 2.5, 5, starc))
    return out


def tail_comet(core, glow):
    return [
        poly([(16, 108), (28, 108), (34, 60), (26, 4), (20, 30), (10, 70)],
             linear((22, 108), (22, 0), [[0, glow], [1, "#FFFFFF00"]])),
        poly([(19, 108), (25, 108), (26, 60), (22, 20), (18, 60)],
             linear((22, 108), (22, 20), [[0, core], [1, "#FFFFFF00"]])),
    ]


def tail_flame():
    return [
        poly([(14, 108), (30, 108), (36, 80), (28, 54), (30, 26), (20, 2), (18, 34), (8, 60), (12, 86)],
             linear((22, 108), (22, 0), [[0, "#FF3A10"], [0.6, "#FF8A1EC0"], [1, "#FFD24A00"]])),
        poly([(18, 108), (26, 108), (28, 82), (22, 50), (16, 80)],
             linear((22, 108), (22, 50), [[0, "#FFE27A"], [1, "#FFE27A00"]])),
    ]


def tail_ribbons(color, dark):
    a = [(20 + 6 * math.sin(t / 14 * 2 * math.pi), 108 - t * 7) for t in range(15)]
    b = [(24 - 6 * math.sin(t / 14 * 2 * math.pi + 0.7), 108 - t * 7.3) for t in range(15)]
    return [line(a, 4, color), line(b, 4, dark), star((22, 100), 6, 2.5, 4, "#FFFFFF")]


# name, (light, body, dark), pattern layers, tail layers or None
def skins():
    return [
        ("Skin01", ("#FF8A8A", "#E8323C", "#9E1A22"), [], None),
        ("Skin02", ("#D4F0FF", "#5DB8F5", "#2A6FB0"), pattern_sky_clouds(), None),
        ("Skin03", ("#DDFFA0", "#7BCB2E", "#4C8A14"), pattern_dots("#FFFFFF40", 3, 16), tail_curly("#4C8A14")),
        ("Skin04", ("#FFF6B0", "#FFD23C", "#B88A00"), pattern_face("#6A4500"), None),
        ("Skin05", ("#FFD6EE", "#FF7AC6", "#C2408A"), pattern_dots("#FFFFFFD0", 4.5, 15),
         tail_bow("#FF7AC6", "#C2408A")),
        ("Skin06", ("#9FD8FF", "#1E6FD9", "#0D3A80"), pattern_waves("#FFFFFFB0"), None),
        ("Skin07", ("#FFD39A", "#FF8A1E", "#B8520A"), pattern_segments("#FFE2B080"), None),
        ("Skin08", ("#E2B8FF", "#9B4FE0", "#5A2296"), pattern_dots("#E9CCFF90", 3.5, 13), tail_long("#7A33C0")),
        ("Skin09", ("#FFF3B8", "#F7C531", "#B07A00"), pattern_star("#FFFDE8", "#D99A00"), None),
        ("Skin10", ("#FFFFFF", "#F4F4F4", "#9A9A9A"), pattern_rainbow(),
         tail_streamers(["#FF4B4B", "#FFE24A", "#5FD35A", "#4AA8FF"])),
        ("Skin11", ("#D8FFF0", "#5FE0B5", "#23946C"), pattern_diagonal("#FFFFFF80"), None),
        ("Skin12", ("#FFD6C8", "#FF7F6E", "#C2493A"), pattern_scallops("#FFA89C"), None),
        ("Skin13", ("#6C7BD9", "#1F2A6B", "#0B1236"), pattern_tiny_stars("#FFF6C0"),
         tail_stars("#2A3A90", "#FFE27A")),
        ("Skin14", ("#FFFFD6", "#F2EE5A", "#A8A21E"), pattern_zigzag("#FFFFFFC0"), None),
        ("Skin15", ("#D0FAFF", "#49D8F0", "#1A8AA8"), pattern_streaks("#FFFFFFA0"),
         tail_comet("#FFFFFF", "#49D8F0C0")),
        ("Skin16", ("#FFE8D4", "#FFB07A", "#C97440"), pattern_heart("#FFF2EA"), None),
        ("Skin17", ("#FFFFFF", "#D6F0FF", "#7FB0D0"), pattern_snowflake("#FFFFFF"), None),
        ("Skin18", ("#FFD27A", "#FF4A1C", "#8A1400"), pattern_cracks("#5A0A00", "#FFD24A90"), tail_flame()),
        ("Skin19", ("#B88CFF", "#5B3BC9", "#1C0F5A"), pattern_galaxy(), None),
        ("Skin20", ("#FFF4B0", "#F2B800", "#8A6200"), pattern_rings("#FFF6C8B0"), tail_ribbons("#F2B800", "#C99400")),
    ]


STRING_LAYERS = [line([(10, 79), (7, 60), (13, 40), (8, 20), (11, 1)], 2, "#505050C0")]


def body_layers(colors, pattern):
    return body_base(*colors) + pattern + shine()


def balloon_sheets(written):
    sprites = {}
    icons = {}
    for name, colors, pattern, tail in skins():
        sprites[name] = {"size": [BODY_W, BODY_H], "pivot": [0.5, round(BODY_C[1] / BODY_H, 4)],
                         "layers": body_layers(colors, pattern)}
        if tail:
            sprites["Tail" + name[4:]] = {"size": [TAIL_W, TAIL_H], "pivot": [0.5, 1.0], "layers": tail}
        # The shop's icon: string, tail and body in one picture.
        iw, ih = 120, 180
        bx, by = (iw - BODY_W) // 2, ih - BODY_H - 4
        layers = shift(STRING_LAYERS, iw / 2 - 10, by + 8 - 80)
        if tail:
            layers = shift(tail, iw / 2 - TAIL_W / 2, by + 8 - TAIL_H) + layers
        layers += shift(body_layers(colors, pattern), bx, by)
        icons[name] = {"size": [iw, ih], "layers": layers}
    sprites["String"] = {"size": [20, 80], "pivot": [0.5, 1.0], "layers": STRING_LAYERS}
    write_json("sprites/game/balloons.json", {
        "comment": "The balloon's pictures: one body per skin, the tails of the skins that have one, the string.",
        "pixelsPerUnit": 100, "sprites": sprites}, written)
    write_json("sprites/game/balloon-icons.json", {
        "comment": "Shop icons of the twenty balloons (string, tail and body in one picture).",
        "pixelsPerUnit": 100, "sprites": icons}, written)

    skin_table = {}
    for name, _, _, tail in skins():
        skin_table[name] = {"body": "BalloonSprites[" + name + "]",
                            "tail": ("BalloonSprites[Tail" + name[4:] + "]") if tail else None}
    knot = (8 - BODY_C[1]) / 100.0
    write_json("sprites/game/balloon-skeleton.json", {
        "comment": "The balloon: tail and string hang from the knot behind the body; each skin picks body and tail.",
        "slots": [
            {"name": "tail", "attachment": None, "position": [0, round(knot + 0.02, 3)]},
            {"name": "string", "attachment": "BalloonSprites[String]", "position": [0, round(knot + 0.01, 3)]},
            {"name": "body", "attachment": "BalloonSprites[Skin01]", "position": [0, 0]},
        ],
        "skins": skin_table,
        "animations": {
            "animation": {
                "duration": 2.4,
                "timelines": [
                    {"slot": "body", "property": "translate", "keys": [[0, [0, 0]], [1.2, [0, 0.05]], [2.4, [0, 0]]]},
                    {"slot": "body", "property": "rotate", "keys": [[0, -3], [1.2, 3], [2.4, -3]]},
                    {"slot": "body", "property": "scale",
                     "keys": [[0, [1, 1]], [0.6, [1.02, 0.98]], [1.2, [1, 1]], [1.8, [0.98, 1.02]], [2.4, [1, 1]]]},
                    {"slot": "string", "property": "rotate", "keys": [[0, 5], [1.2, -5], [2.4, 5]]},
                    {"slot": "tail", "property": "rotate", "keys": [[0, -7], [1.2, 7], [2.4, -7]]},
                ],
            }
        },
    }, written)


# ----------------------------------------------------------------------------------------------------------
# Obstacles
# ----------------------------------------------------------------------------------------------------------

def obstacle_sheet(written):
    s = {}
    # Spike ball: a dark plum core with eight spikes, the auto-drop obstacle.
    s["SpikeBall"] = {"size": [64, 64], "layers": [
        star((32, 32), 31, 20, 10, linear((32, 64), (32, 0), [[0, "#8A7090"], [1, "#3A2440"]]),
             shadow=shadow(0, -2, 3, "#00000040")),
        circle((32, 32), 19, radial((26, 38), 24, [[0, "#C08ACB"], [0.6, "#7A3E88"], [1, "#4A1E58"]]),
               stroke=stroke(1.5, "#2A1030")),
        circle((26, 39), 5, "#FFFFFF70"),
    ]}
    # Wooden crate, the pushable crowd.
    s["Crate"] = {"size": [60, 60], "layers": [
        rect((30, 30), (56, 56), linear((30, 58), (30, 2), [[0, "#E0A458"], [1, "#A8692C"]]), radius=5,
             stroke=stroke(2, "#6A3E14"), shadow=shadow(0, -2, 3, "#00000040")),
        rect((30, 30), (44, 44), None, radius=2, stroke=stroke(2, "#8A5522")),
        rect((30, 30), (58, 7), "#8A5522", rotation=45, blend="atop"),
        rect((30, 30), (58, 3), "#F2C07A80", rotation=45, blend="atop"),
    ]}
    # Rubber orb, tinted per stage; drawn light so a tint shows.
    s["Orb"] = {"size": [52, 52], "layers": [
        circle((26, 26), 24, radial((19, 33), 32, [[0, "#FFFFFF"], [0.55, "#E6E6E6"], [1, "#9A9A9A"]]),
               stroke=stroke(1.5, "#6A6A6A"), shadow=shadow(0, -2, 3, "#00000035")),
        ellipse((18, 34), (6, 9), "#FFFFFFC0", rotation=-30),
    ]}
    # Stone block, sliced: walls, ramps and pillars of any size.
    s["Block"] = {"size": [64, 64], "border": [16, 16, 16, 16], "layers": [
        rect((32, 32), (62, 62), linear((32, 64), (32, 0), [[0, "#9AA6B8"], [1, "#5E6A80"]]), radius=10,
             stroke=stroke(2, "#3A4456")),
        rect((32, 55), (46, 4), "#FFFFFF40", radius=2),
    ]}
    # Metal bar, sliced: opening walls and sweepers.
    s["Bar"] = {"size": [96, 28], "border": [14, 10, 14, 10], "layers": [
        rect((48, 14), (94, 26), linear((48, 28), (48, 0), [[0, "#FFB86A"], [0.5, "#E0672E"], [1, "#9A3A14"]]),
             radius=9, stroke=stroke(2, "#5A2008")),
        rect((48, 20), (80, 3), "#FFFFFF60", radius=1.5),
        circle((10, 14), 3, "#5A2008"), circle((86, 14), 3, "#5A2008"),
    ]}
    # Circular saw, a sweeper.
    s["Saw"] = {"size": [72, 72], "layers": [
        star((36, 36), 35, 27, 16, linear((36, 72), (36, 0), [[0, "#F0F4F8"], [1, "#8A96A6"]]),
             stroke=stroke(1.5, "#4A5666"), shadow=shadow(0, -2, 3, "#00000040")),
        circle((36, 36), 20, radial((30, 42), 24, [[0, "#DDE4EC"], [1, "#7A8696"]]), stroke=stroke(1.5, "#4A5666")),
        circle((36, 36), 7, "#3A4454"),
        circle((36, 36), 3, "#C8D0DA"),
    ]}
    # Cannon pointing along +x, pivot at the muzzle end of the barrel's axis so shots leave from its mouth.
    s["Cannon"] = {"size": [84, 56], "pivot": [0.86, 0.5], "layers": [
        rect((40, 28), (64, 30), linear((40, 43), (40, 13), [[0, "#6A7280"], [0.5, "#3A4250"], [1, "#20262E"]]),
             radius=8, stroke=stroke(2, "#101418"), shadow=shadow(0, -2, 3, "#00000040")),
        rect((74, 28), (10, 36), "#2A3038", radius=3, stroke=stroke(1.5, "#101418")),
        circle((22, 28), 18, radial((16, 34), 22, [[0, "#E05050"], [1, "#8A1E1E"]]), stroke=stroke(2, "#4A0A0A")),
        circle((22, 28), 6, "#FFD24A"),
        rect((46, 37), (40, 3), "#FFFFFF40", radius=1.5),
    ]}
    # The shooter's shot.
    s["Pellet"] = {"size": [30, 30], "layers": [
        circle((15, 15), 14, radial((15, 15), 14, [[0, "#FFB0A0A0"], [1, "#FF503000"]])),
        circle((15, 15), 9, radial((12, 18), 11, [[0, "#FFE0C0"], [0.5, "#FF5A2A"], [1, "#A01A08"]]),
               stroke=stroke(1, "#600A00")),
    ]}
    write_json("sprites/game/obstacles.json", {
        "comment": "Obstacle pictures: spike ball, crate, orb, stone block, metal bar, saw, cannon and its pellet.",
        "pixelsPerUnit": 100, "sprites": s}, written)


# ----------------------------------------------------------------------------------------------------------
# Protector, pickups, effects, the tutorial hand
# ----------------------------------------------------------------------------------------------------------

def game_sheet(written):
    s = {}
    s["Protector"] = {"size": [84, 84], "layers": [
        circle((42, 42), 40, radial((42, 42), 40, [[0, "#FFFFFF00"], [0.75, "#7FE0FF30"], [1, "#7FE0FF00"]])),
        circle((42, 42), 34, radial((34, 50), 40, [[0, "#FFFFFF"], [0.45, "#8ED8FF"], [1, "#2A7ACF"]]),
               stroke=stroke(2.5, "#1A4E96"), shadow=shadow(0, -3, 4, "#00000040")),
        circle((42, 42), 24, None, stroke=stroke(2, "#FFFFFF90")),
        star((42, 42), 13, 6, 4, "#FFFFFF", rotation=45),
        ellipse((30, 56), (9, 6), "#FFFFFFB0", rotation=30),
    ]}
    s["ShieldPickup"] = {"size": [68, 68], "layers": [
        circle((34, 34), 32, radial((26, 42), 40, [[0, "#FFFFFFC0"], [0.6, "#7FE8FF80"], [1, "#2AB8E0C0"]]),
               stroke=stroke(2, "#FFFFFFC0")),
        poly([(34, 52), (48, 46), (46, 28), (34, 16), (22, 28), (20, 46)],
             linear((34, 52), (34, 16), [[0, "#5AD0FF"], [1, "#1A70C0"]]), stroke=stroke(2, "#FFFFFF")),
        poly([(34, 46), (42, 42), (41, 30), (34, 22)], "#FFFFFF70"),
        ellipse((22, 48), (6, 4), "#FFFFFFC0", rotation=35),
    ]}
    s["BombPickup"] = {"size": [68, 68], "layers": [
        circle((34, 34), 32, radial((34, 34), 32, [[0, "#FFE08A00"], [0.7, "#FFE08A40"], [1, "#FFB04A00"]])),
        circle((32, 28), 20, radial((25, 35), 26, [[0, "#6A6A7A"], [0.6, "#2A2A36"], [1, "#101016"]]),
               stroke=stroke(1.5, "#000000")),
        rect((40, 46), (10, 8), "#4A4A56", radius=2, rotation=-35),
        line([(44, 50), (48, 56), (54, 57)], 2.5, "#C89A5A"),
        star((56, 58), 7, 2.5, 6, "#FFD24A"),
        circle((56, 58), 2.5, "#FFFFFF"),
        ellipse((24, 36), (5, 7), "#FFFFFF60", rotation=-30),
    ]}
    s["ShieldBubble"] = {"size": [128, 128], "layers": [
        circle((64, 64), 62, radial((64, 64), 62, [[0, "#7FE8FF00"], [0.78, "#7FE8FF30"], [0.95, "#BFF4FFA0"],
                                                   [1, "#FFFFFF00"]])),
        ellipse((40, 92), (16, 9), "#FFFFFF80", rotation=35),
        circle((90, 38), 4, "#FFFFFF70"),
    ]}
    s["Ring"] = {"size": [128, 128], "layers": [
        circle((64, 64), 60, None, stroke=stroke(8, "#FFFFFFE0")),
        circle((64, 64), 54, None, stroke=stroke(3, "#FFFFFF60")),
    ]}
    s["Spark"] = {"size": [20, 20], "layers": [
        circle((10, 10), 9, radial((10, 10), 9, [[0, "#FFFFFF"], [0.4, "#FFFFFFC0"], [1, "#FFFFFF00"]])),
    ]}
    s["Puff"] = {"size": [44, 44], "layers": [
        circle((16, 20), 12, "#FFFFFF"), circle((27, 24), 14, "#FFFFFF"), circle((24, 14), 10, "#FFFFFF"),
    ]}
    s["Shard"] = {"size": [18, 12], "layers": [poly([(1, 2), (17, 4), (12, 11), (3, 9)], "#FFFFFF")]}
    s["Hand"] = {"size": [90, 120], "pivot": [0.3, 0.95], "layers": [
        rect((27, 84), (18, 56), "#FFE0C4", radius=9, stroke=stroke(2.5, "#6A4026"), shadow=shadow(2, -3, 4, "#00000040")),
        rect((50, 46), (64, 62), "#FFE0C4", radius=20, stroke=stroke(2.5, "#6A4026")),
        rect((45, 70), (14, 24), "#FFE0C4", radius=7, stroke=stroke(2, "#6A4026")),
        rect((60, 68), (14, 22), "#FFE0C4", radius=7, stroke=stroke(2, "#6A4026")),
        rect((74, 62), (12, 20), "#FFE0C4", radius=6, stroke=stroke(2, "#6A4026")),
        rect((27, 84), (14, 52), "#FFE0C4", radius=7),
        rect((50, 14), (50, 10), "#3A8AE0", radius=3, stroke=stroke(2, "#1A4E96")),
        circle((27, 110), 6, "#FFFFFF90"),
    ]}
    write_json("sprites/game/game.json", {
        "comment": "The protector, the two pickups, the effects' pictures and the tutorial hand.",
        "pixelsPerUnit": 100, "sprites": s}, written)


# ----------------------------------------------------------------------------------------------------------
# Backdrop: a white square the gradient material shades, and three white clouds the backdrop colours.
# ----------------------------------------------------------------------------------------------------------

def cloud(seed, puffs):
    layers = [rect((500, 40), (980, 50), "#FFFFFF", radius=25)]
    for (x, y, r) in puffs:
        layers.append(circle((x, y), r, "#FFFFFF"))
    return layers


def backdrop_sheet(written):
    s = {}
    s["Backdrop"] = {"size": [16, 16], "pixelsPerUnit": 16, "layers": [rect((8, 8), (16, 16), "#FFFFFF")]}
    s["Cloud0"] = {"size": [1000, 170], "layers": cloud(0, [
        (60, 70, 50), (150, 95, 70), (270, 80, 60), (380, 105, 62), (490, 85, 70), (610, 110, 58), (720, 80, 66),
        (830, 100, 60), (940, 75, 55)])}
    s["Cloud1"] = {"size": [1000, 170], "layers": cloud(1, [
        (40, 60, 40), (130, 80, 62), (250, 100, 66), (360, 78, 55), (470, 104, 70), (590, 84, 58), (700, 108, 64),
        (820, 86, 62), (930, 70, 52)])}
    s["Cloud2"] = {"size": [1000, 170], "layers": cloud(2, [
        (70, 85, 60), (190, 70, 56), (300, 98, 64), (420, 80, 52), (530, 102, 66), (650, 76, 60), (760, 100, 62),
        (880, 82, 58), (970, 64, 40)])}
    s["Twinkle"] = {"size": [24, 24], "layers": [star((12, 12), 11, 3, 4, "#FFFFFF"), circle((12, 12), 3, "#FFFFFF")]}
    # Decor of the first stages: a soft sun, rolling hills, small puffy clouds (all white or light, tinted by
    # the stage so they sit in its palette).
    s["Sun"] = {"size": [160, 160], "layers": [
        circle((80, 80), 78, radial((80, 80), 78, [[0, "#FFF6C0"], [0.55, "#FFE88A60"], [1, "#FFE08A00"]])),
        star((80, 80), 70, 44, 12, "#FFF2B040"),
        circle((80, 80), 38, radial((70, 92), 44, [[0, "#FFFFF0"], [0.6, "#FFF0A0"], [1, "#FFD860"]])),
    ]}
    s["Hill"] = {"size": [600, 180], "layers": [
        ellipse((150, 20), (210, 120), linear((150, 140), (150, 0), [[0, "#FFFFFF"], [1, "#D8D8D8"]])),
        ellipse((430, 10), (260, 150), linear((430, 160), (430, 0), [[0, "#F4F4F4"], [1, "#CFCFCF"]])),
        ellipse((340, 120), (60, 14), "#FFFFFF50", rotation=-8),
    ]}
    s["Puffy"] = {"size": [200, 90], "layers": [
        ellipse((100, 30), (92, 24), "#FFFFFF"),
        circle((62, 44), 30, "#FFFFFF"), circle((104, 56), 38, "#FFFFFF"), circle((146, 42), 26, "#FFFFFF"),
        ellipse((96, 70), (26, 8), "#FFFFFF", rotation=-10),
    ]}
    write_json("sprites/game/backdrop.json", {
        "comment": "Stage backdrops: the square the gradient shades, three clouds coloured by the backdrop, a twinkle, and the decor of the first stages (sun, hills, puffy clouds).",
        "pixelsPerUnit": 100, "sprites": s}, written)


def sprites(written):
    balloon_sheets(written)
    obstacle_sheet(written)
    game_sheet(written)
    backdrop_sheet(written)


# ----------------------------------------------------------------------------------------------------------
# Sounds (docs/content-formats.md, "Sounds"): every SFX and the two music tracks.
# ----------------------------------------------------------------------------------------------------------

SFX_HEADROOM = 0.25


def env(a, d, s, r):
    return {"attack": a, "decay": d, "sustain": s, "release": r}


def sounds(written):
    snd = {}
    snd["SFXBuy"] = {"duration": 0.45, "volume": 0.7, "layers": [
        {"waveform": "square", "duty": 0.25, "notes": [["E6", 0.07], ["B6", 0.3]], "envelope": env(0.002, 0.08, 0.5, 0.08)},
        {"waveform": "sine", "notes": [["E5", 0.07], ["B5", 0.3]], "volume": 0.5, "envelope": env(0.002, 0.1, 0.4, 0.1)}]}
    snd["SFXQuit"] = {"duration": 0.25, "volume": 0.6, "layers": [
        {"waveform": "triangle", "frequency": "G5", "frequencyEnd": "C5", "sweep": "exponential",
         "envelope": env(0.003, 0.05, 0.6, 0.06)}]}
    snd["SFXLose"] = {"duration": 1.4, "volume": 0.6, "layers": [
        {"waveform": "triangle", "notes": [["G4", 0.3], ["F#4", 0.3], ["F4", 0.3], ["E4", 0.45]],
         "envelope": env(0.01, 0.1, 0.7, 0.12), "vibrato": {"rate": 5, "depth": 0.01}},
        {"waveform": "sine", "frequency": "C3", "volume": 0.4, "envelope": env(0.05, 0.3, 0.5, 0.3)}]}
    snd["SFXWin"] = {"duration": 1.3, "volume": 0.6, "layers": [
        {"waveform": "square", "duty": 0.3, "notes": [["C5", 0.12], ["E5", 0.12], ["G5", 0.12], ["C6", 0.5]],
         "envelope": env(0.004, 0.08, 0.55, 0.15)},
        {"waveform": "triangle", "notes": [["C4", 0.36], ["G4", 0.6]], "volume": 0.6, "envelope": env(0.01, 0.2, 0.6, 0.2)},
        {"waveform": "noise", "frequency": 9000, "start": 0.36, "duration": 0.4, "volume": 0.12,
         "envelope": env(0.01, 0.35, 0.0, 0.05), "seed": 3}]}
    snd["SFXPopup"] = {"duration": 0.22, "volume": 0.55, "layers": [
        {"waveform": "sine", "frequency": "C5", "frequencyEnd": "C6", "sweep": "exponential",
         "envelope": env(0.005, 0.08, 0.5, 0.06)},
        {"waveform": "triangle", "frequency": "G5", "frequencyEnd": "G6", "volume": 0.3, "envelope": env(0.005, 0.1, 0.3, 0.05)}]}
    snd["SFXPopupReward"] = {"duration": 0.9, "volume": 0.6, "layers": [
        {"waveform": "triangle", "notes": [["G5", 0.09], ["B5", 0.09], ["D6", 0.09], ["G6", 0.4]],
         "envelope": env(0.003, 0.06, 0.6, 0.12)},
        {"waveform": "sine", "notes": [["D6", 0.09], ["G6", 0.09], ["B6", 0.09], ["D7", 0.4]], "volume": 0.35,
         "envelope": env(0.003, 0.06, 0.5, 0.12)}]}
    snd["SFXBtnClick"] = {"duration": 0.07, "volume": 0.6, "layers": [
        {"waveform": "square", "frequency": "A5", "duty": 0.25, "envelope": env(0.001, 0.03, 0.3, 0.02)},
        {"waveform": "noise", "frequency": 6000, "volume": 0.2, "duration": 0.02, "envelope": env(0.001, 0.015, 0.0, 0.005)}]}
    snd["SFXHitBooster"] = {"duration": 0.35, "volume": 0.65, "layers": [
        {"waveform": "square", "duty": 0.2, "notes": [["C6", 0.05], ["E6", 0.05], ["G6", 0.05], ["C7", 0.15]],
         "envelope": env(0.002, 0.04, 0.5, 0.05)},
        {"waveform": "sine", "frequency": "C5", "frequencyEnd": "C7", "sweep": "exponential", "volume": 0.3,
         "envelope": env(0.002, 0.2, 0.2, 0.05)}]}
    snd["SFXBomb"] = {"duration": 1.2, "volume": 0.9, "layers": [
        {"waveform": "noise", "frequency": 1800, "envelope": env(0.002, 0.6, 0.15, 0.4), "seed": 7},
        {"waveform": "sine", "frequency": 110, "frequencyEnd": 35, "sweep": "exponential", "volume": 0.9,
         "envelope": env(0.002, 0.5, 0.2, 0.3)},
        {"waveform": "noise", "frequency": 400, "volume": 0.5, "envelope": env(0.005, 0.8, 0.1, 0.3), "seed": 11}]}
    snd["SFXShield"] = {"duration": 0.9, "volume": 0.6, "layers": [
        {"waveform": "saw", "frequency": "C4", "frequencyEnd": "C6", "sweep": "exponential", "volume": 0.35,
         "envelope": env(0.01, 0.3, 0.6, 0.3), "vibrato": {"rate": 12, "depth": 0.02}},
        {"waveform": "sine", "notes": [["G5", 0.15], ["C6", 0.15], ["E6", 0.15], ["G6", 0.35]],
         "envelope": env(0.005, 0.05, 0.6, 0.1)}]}
    snd["SFXCountdown"] = {"duration": 0.3, "volume": 0.6, "layers": [
        {"waveform": "square", "frequency": "E5", "duty": 0.5, "envelope": env(0.002, 0.06, 0.4, 0.1)},
        {"waveform": "sine", "frequency": "E4", "volume": 0.5, "envelope": env(0.002, 0.1, 0.3, 0.1)}]}
    snd["SFXBreakBall"] = {"duration": 0.6, "volume": 0.9, "layers": [
        {"waveform": "noise", "envelope": env(0.001, 0.08, 0.1, 0.15), "seed": 5},
        {"waveform": "noise", "frequency": 2500, "volume": 0.6, "envelope": env(0.001, 0.25, 0.0, 0.1), "seed": 9},
        {"waveform": "sine", "frequency": 320, "frequencyEnd": 60, "sweep": "exponential", "volume": 0.7,
         "envelope": env(0.001, 0.2, 0.0, 0.1)},
        {"waveform": "triangle", "frequency": "A5", "frequencyEnd": "A3", "start": 0.06, "duration": 0.35,
         "volume": 0.25, "envelope": env(0.005, 0.3, 0.0, 0.05)}]}
    snd["SFXShowReward"] = {"duration": 1.6, "volume": 0.6, "layers": [
        {"waveform": "triangle", "notes": [["C5", 0.1], ["E5", 0.1], ["G5", 0.1], ["C6", 0.1], ["E6", 0.1],
                                           ["G6", 0.1], ["C7", 0.6]], "envelope": env(0.003, 0.05, 0.6, 0.15)},
        {"waveform": "sine", "notes": [["rest", 0.3], ["C4", 0.3], ["G4", 0.9]], "volume": 0.5,
         "envelope": env(0.02, 0.2, 0.6, 0.3)},
        {"waveform": "noise", "frequency": 11000, "start": 0.6, "duration": 0.7, "volume": 0.08,
         "envelope": env(0.05, 0.6, 0.0, 0.05), "seed": 2}]}
    # Sounds add up on the device: the effects keep headroom for the music under them and for each other,
    # so the loudest moment of a run (a bomb and the pickup's chime over the music) stays below full scale.
    for name, desc in snd.items():
        desc["volume"] = round(desc["volume"] * SFX_HEADROOM, 3)
    snd["BGMGameplay"] = gameplay_music()
    snd["BGMHome"] = home_music()
    for name, desc in snd.items():
        write_json("sounds/game/" + name + ".json", desc, written)
    return list(snd.keys())


def gameplay_music():
    """An upbeat 16-bar loop at 132 bpm: a bouncing square lead over a walking bass and a light beat."""
    beat = 60.0 / 132
    e = beat / 2
    lead_phrases = [
        ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5"],
        ["E5", "E5", "G5", "A5", "C6", "A5", "G5", "-"],
        ["A5", "G5", "E5", "G5", "A5", "C6", "D6", "C6"],
        ["A5", "G5", "E5", "D5", "C5", "D5", "E5", "-"],
    ]
    lead = []
    for rep in range(2):
        for ph in lead_phrases:
            for n in ph:
                lead.append([n if n != "-" else "rest", e])
            for n in ph:
                lead.append([n if n != "-" else "rest", e])
    chords = ["C3", "A2", "F2", "G2"]
    bass = []
    for rep in range(4):
        for root in chords:
            # two bars per chord: root, fifth, octave, fifth in quarter notes
            names = {"C3": ["C3", "G3", "C4", "G3"], "A2": ["A2", "E3", "A3", "E3"],
                     "F2": ["F2", "C3", "F3", "C3"], "G2": ["G2", "D3", "G3", "D3"]}[root]
            bass += [[n, beat] for n in names] + [[n, beat] for n in names]
    total = 64 * beat
    bass = bass[:64]
    kick = [["C2", beat] for _ in range(64)]
    return {"duration": round(total, 5), "volume": 0.3, "layers": [
        {"waveform": "square", "duty": 0.3, "volume": 0.32, "notes": lead,
         "envelope": env(0.005, 0.08, 0.55, 0.06), "pan": 0.15},
        {"waveform": "triangle", "volume": 0.7, "notes": bass, "envelope": env(0.005, 0.12, 0.6, 0.05)},
        {"waveform": "sine", "volume": 0.5, "notes": kick,
         "envelope": env(0.002, 0.1, 0.0, 0.02)},
        {"waveform": "noise", "frequency": 8000, "volume": 0.08, "seed": 4,
         "notes": [["rest", e], ["C5", e]] * 64, "envelope": env(0.001, 0.04, 0.0, 0.01), "pan": -0.2},
    ]}


def home_music():
    """A calm 8-bar loop at 96 bpm: a soft triangle melody over sine pads."""
    beat = 60.0 / 96
    melody = [["E5", beat], ["G5", beat], ["C6", beat * 2], ["B5", beat], ["G5", beat], ["A5", beat * 2],
              ["F5", beat], ["A5", beat], ["C6", beat], ["A5", beat], ["G5", beat * 3], ["rest", beat],
              ["E5", beat], ["G5", beat], ["C6", beat * 2], ["D6", beat], ["B5", beat], ["C6", beat * 2],
              ["A5", beat], ["G5", beat], ["E5", beat], ["D5", beat], ["C5", beat * 3], ["rest", beat]]
    pads = []
    for root in ["C4", "A3", "F3", "G3", "C4", "A3", "F3", "G3"]:
        pads.append([root, beat * 4])
    fifths = []
    for f in ["G4", "E4", "C4", "D4", "G4", "E4", "C4", "D4"]:
        fifths.append([f, beat * 4])
    return {"duration": round(32 * beat, 5), "volume": 0.45, "layers": [
        {"waveform": "triangle", "volume": 0.5, "notes": melody, "envelope": env(0.02, 0.2, 0.5, 0.2),
         "vibrato": {"rate": 5, "depth": 0.004}},
        {"waveform": "sine", "volume": 0.35, "notes": pads, "envelope": env(0.3, 0.5, 0.7, 0.5), "pan": -0.3},
        {"waveform": "sine", "volume": 0.25, "notes": fifths, "envelope": env(0.3, 0.5, 0.7, 0.5), "pan": 0.3},
    ]}
