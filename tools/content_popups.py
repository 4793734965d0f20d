#!/usr/bin/env python3
"""Writes the popups of a run: their sprites (content/sprites/ui/popups.json),
the star and chest skeletons, the scenes (content/scenes/Popup*.json) and their catalogue
(content/catalogue/popups.json). Same look as the gameplay art: soft gradients, dark outlines, a drop shadow,
a white gloss on top.

    python3 tools/content_popups.py

The generated files are committed, so the game itself needs no build step for content."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content_lib import write_json  # noqa: E402

SHEET = "PopupSprites"
UI = "SpriteUISample"


def sp(name):
    return SHEET + "[" + name + "]"


# --- sprites ----------------------------------------------------------------------------------------------

def gloss(x, y, w, h, r):
    return {"shape": "rect", "rect": [x, y, w, h], "radius": r, "fill": "#FFFFFF45"}


def arc(cx, cy, r, start, end, steps=12):
    """Points of a circular arc, degrees counter-clockwise from the x axis."""
    out = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        out.append([round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)])
    return out


def ribbon(tails, light, body, line, mark=None):
    """A title banner: a rounded band over two folded tails, with a gloss and an optional mark in the middle."""
    layers = [
        {"shape": "polygon", "points": [[0, 20], [90, 20], [90, 110], [0, 110], [36, 65]], "fill": tails},
        {"shape": "polygon", "points": [[640, 20], [550, 20], [550, 110], [640, 110], [604, 65]], "fill": tails},
        {"shape": "rect", "rect": [50, 30, 540, 104], "radius": 18,
         "fill": {"linear": {"from": [0, 134], "to": [0, 30], "stops": [light, body]}},
         "stroke": {"width": 5, "color": line}, "shadow": {"offset": [0, -5], "blur": 4, "color": "#00000060"}},
        gloss(70, 96, 500, 26, 13),
    ]
    if mark:
        layers.append(mark)
    return {"size": [640, 150], "border": [120, 40, 120, 40], "layers": layers}


def sprites():
    s = {}
    s["Ribbon"] = ribbon("#A8321E", "#FF8A5C", "#E5482A", "#8C2412")
    s["RibbonGreen"] = ribbon("#1E7A2C", "#8BE05A", "#34A52A", "#1C6320")
    s["RibbonPurple"] = ribbon("#4A2A8C", "#B58CFF", "#6A3FD0", "#3A1F78",
                               {"shape": "star", "center": [320, 82], "radius": 26, "innerRadius": 11, "fill": "#FFE45A",
                                "stroke": {"width": 3, "color": "#B07800"}})
    s["Coin"] = {
        "size": [72, 72],
        "layers": [
            {"shape": "circle", "center": [36, 36], "radius": 31,
             "fill": {"radial": {"center": [28, 46], "radius": 38, "stops": ["#FFF3A0", "#F5B400"]}},
             "stroke": {"width": 3.5, "color": "#9A6400"}, "shadow": {"offset": [0, -2], "blur": 3, "color": "#00000050"}},
            {"shape": "circle", "center": [36, 36], "radius": 21, "stroke": {"width": 2.5, "color": "#C88A00"}},
            {"shape": "star", "center": [36, 35], "radius": 13, "innerRadius": 6, "fill": "#FFFFFFC0"},
        ],
    }
    s["AdIcon"] = {
        "size": [72, 72],
        "layers": [
            {"shape": "rect", "rect": [6, 12, 60, 48], "radius": 12,
             "fill": {"linear": {"from": [0, 60], "to": [0, 12], "stops": ["#FFFFFF", "#DDE8F5"]}},
             "stroke": {"width": 3, "color": "#2A5A8C"}},
            {"shape": "polygon", "points": [[29, 24], [29, 48], [49, 36]], "fill": "#E5482A"},
        ],
    }
    s["BarFrame"] = {
        "size": [96, 64], "border": [32, 30, 32, 30],
        "layers": [{"shape": "rect", "rect": [2, 4, 92, 56], "radius": 26, "fill": "#2A4A6E",
                    "stroke": {"width": 4, "color": "#16304C"}, "shadow": {"offset": [0, -2], "blur": 2, "color": "#00000050"}}],
    }
    s["BarFill"] = {
        "size": [96, 48],
        "layers": [
            {"shape": "rect", "rect": [0, 0, 96, 48], "radius": 0,
             "fill": {"linear": {"from": [0, 48], "to": [0, 0], "stops": ["#FFE45A", "#F59A00"]}}},
            {"shape": "rect", "rect": [0, 30, 96, 10], "fill": "#FFFFFF55"},
        ],
    }
    s["GiftBox"] = {
        "size": [110, 110],
        "layers": [
            {"shape": "rect", "rect": [14, 10, 82, 62], "radius": 8,
             "fill": {"linear": {"from": [0, 72], "to": [0, 10], "stops": ["#FF7AB0", "#D62F74"]}},
             "stroke": {"width": 4, "color": "#7E1646"}, "shadow": {"offset": [0, -3], "blur": 3, "color": "#00000060"}},
            {"shape": "rect", "rect": [8, 64, 94, 22], "radius": 6, "fill": "#FF8FC0", "stroke": {"width": 4, "color": "#7E1646"}},
            {"shape": "rect", "rect": [47, 10, 16, 76], "fill": "#FFE45A"},
            {"shape": "ellipse", "center": [40, 94], "radius": [16, 10], "fill": "#FFE45A", "stroke": {"width": 3, "color": "#B07800"}, "rotation": 20},
            {"shape": "ellipse", "center": [70, 94], "radius": [16, 10], "fill": "#FFE45A", "stroke": {"width": 3, "color": "#B07800"}, "rotation": -20},
        ],
    }
    s["Star"] = {
        "size": [180, 180],
        "layers": [
            {"shape": "star", "center": [90, 86], "radius": 82, "innerRadius": 38,
             "fill": {"radial": {"center": [76, 110], "radius": 100, "stops": ["#FFF6B0", "#FFD21E", "#F09A00"]}},
             "stroke": {"width": 6, "color": "#A86400"}, "shadow": {"offset": [0, -5], "blur": 4, "color": "#00000060"}},
            {"shape": "ellipse", "center": [70, 118], "radius": [18, 10], "fill": "#FFFFFFB0", "rotation": 35},
        ],
    }
    s["StarSlot"] = {
        "size": [180, 180],
        "layers": [{"shape": "star", "center": [90, 86], "radius": 82, "innerRadius": 38, "fill": "#1E3C5E80",
                    "stroke": {"width": 5, "color": "#16304C"}}],
    }
    s["Glow"] = {
        "size": [512, 512],
        "layers": [
            {"shape": "circle", "center": [256, 256], "radius": 250,
             "fill": {"radial": {"center": [256, 256], "radius": 250, "stops": [[0, "#FFF6B0C0"], [0.5, "#FFE45A50"], [1, "#FFE45A00"]]}}},
            {"shape": "star", "center": [256, 256], "radius": 250, "innerRadius": 60, "points": 12,
             "fill": {"radial": {"center": [256, 256], "radius": 250, "stops": [[0, "#FFFFFF90"], [1, "#FFFFFF00"]]}}},
        ],
    }
    s["ChestBase"] = {
        "size": [300, 200],
        "layers": [
            {"shape": "rect", "rect": [14, 12, 272, 170], "radius": 22,
             "fill": {"linear": {"from": [0, 182], "to": [0, 12], "stops": ["#C77A3A", "#8A4A1C"]}},
             "stroke": {"width": 6, "color": "#4E2608"}, "shadow": {"offset": [0, -6], "blur": 5, "color": "#00000070"}},
            {"shape": "rect", "rect": [14, 130, 272, 22], "fill": "#F5C242", "stroke": {"width": 4, "color": "#8A5A00"}},
            {"shape": "rect", "rect": [40, 12, 26, 170], "fill": "#F5C242", "stroke": {"width": 4, "color": "#8A5A00"}},
            {"shape": "rect", "rect": [234, 12, 26, 170], "fill": "#F5C242", "stroke": {"width": 4, "color": "#8A5A00"}},
        ],
    }
    s["ChestLid"] = {
        "size": [300, 130], "pivot": [0.1, 0.1],
        "layers": [
            {"shape": "rect", "rect": [10, 10, 280, 110], "radius": 48,
             "fill": {"linear": {"from": [0, 120], "to": [0, 10], "stops": ["#D98B48", "#9A5522"]}},
             "stroke": {"width": 6, "color": "#4E2608"}, "shadow": {"offset": [0, -4], "blur": 4, "color": "#00000060"}},
            {"shape": "rect", "rect": [36, 10, 26, 106], "fill": "#F5C242", "stroke": {"width": 4, "color": "#8A5A00"}},
            {"shape": "rect", "rect": [238, 10, 26, 106], "fill": "#F5C242", "stroke": {"width": 4, "color": "#8A5A00"}},
            gloss(80, 84, 140, 20, 10),
        ],
    }
    s["ChestLock"] = {
        "size": [80, 96],
        "layers": [
            {"shape": "rect", "rect": [8, 8, 64, 62], "radius": 12,
             "fill": {"linear": {"from": [0, 70], "to": [0, 8], "stops": ["#FFE88A", "#E0A000"]}},
             "stroke": {"width": 4, "color": "#7A4A00"}},
            {"shape": "circle", "center": [40, 44], "radius": 8, "fill": "#5A3400"},
            {"shape": "rect", "rect": [36, 22, 8, 20], "fill": "#5A3400"},
        ],
    }
    s["ChestShine"] = {
        "size": [320, 320],
        "layers": [{"shape": "circle", "center": [160, 160], "radius": 156,
                    "fill": {"radial": {"center": [160, 160], "radius": 156,
                                        "stops": [[0, "#FFFFFFE0"], [0.4, "#FFF6B080"], [1, "#FFE45A00"]]}}}],
    }
    s["Spark"] = {
        "size": [48, 48],
        "layers": [{"shape": "star", "center": [24, 24], "radius": 22, "innerRadius": 6, "points": 4, "fill": "#FFFFFF"}],
    }
    s["Ring"] = {
        "size": [300, 300],
        "layers": [
            {"shape": "circle", "center": [150, 150], "radius": 140,
             "fill": {"radial": {"center": [120, 190], "radius": 170, "stops": ["#7CC4FF", "#2F7FCC"]}},
             "stroke": {"width": 10, "color": "#1E4F80"}, "shadow": {"offset": [0, -6], "blur": 5, "color": "#00000060"}},
            {"shape": "circle", "center": [150, 150], "radius": 112, "stroke": {"width": 6, "color": "#FFFFFF90"}},
            {"shape": "ellipse", "center": [104, 214], "radius": [34, 18], "fill": "#FFFFFF60", "rotation": 30},
        ],
    }
    s["Burst"] = {
        "size": [240, 240],
        "layers": [
            {"shape": "star", "center": [120, 120], "radius": 110, "innerRadius": 56, "points": 9,
             "fill": {"radial": {"center": [120, 120], "radius": 110, "stops": ["#FFF6B0", "#FF8A5C", "#E5482A"]}},
             "stroke": {"width": 5, "color": "#8C2412"}},
        ],
    }
    s["WifiOff"] = {
        "size": [220, 200],
        "layers": [
            {"shape": "line", "points": arc(110, 50, 100, 45, 135), "width": 16, "color": "#2A5A8C"},
            {"shape": "line", "points": arc(110, 50, 62, 45, 135), "width": 16, "color": "#2A5A8C"},
            {"shape": "circle", "center": [110, 50], "radius": 16, "fill": "#2A5A8C"},
            {"shape": "line", "points": [[40, 30], [180, 180]], "width": 18, "color": "#E5482A"},
        ],
    }
    s["IconHome"] = {
        "size": [72, 72],
        "layers": [
            {"shape": "polygon", "points": [[36, 64], [66, 36], [58, 36], [58, 8], [14, 8], [14, 36], [6, 36]], "fill": "#FFFFFF"},
            {"shape": "rect", "rect": [29, 8, 14, 20], "fill": "#F08A1C"},
        ],
    }
    s["IconRetry"] = {
        "size": [72, 72],
        "layers": [
            {"shape": "line", "points": [[58, 36], [55, 22], [46, 12], [36, 9], [24, 12], [14, 22], [11, 36], [14, 48], [24, 58], [36, 61]],
             "width": 9, "color": "#FFFFFF"},
            {"shape": "polygon", "points": [[34, 72], [50, 60], [34, 48]], "fill": "#FFFFFF"},
        ],
    }
    s["IconClose"] = {
        "size": [72, 72],
        "layers": [
            {"shape": "line", "points": [[18, 18], [54, 54]], "width": 11, "color": "#FFFFFF"},
            {"shape": "line", "points": [[18, 54], [54, 18]], "width": 11, "color": "#FFFFFF"},
        ],
    }
    s["StarOn"] = {
        "size": [150, 150],
        "layers": [
            {"shape": "star", "center": [75, 73], "radius": 68, "innerRadius": 30,
             "fill": {"radial": {"center": [66, 88], "radius": 80, "stops": ["#FFF6B0", "#FFD21E", "#F59A00"]}},
             "stroke": {"width": 6, "color": "#A86400"}, "shadow": {"offset": [0, -4], "blur": 3, "color": "#00000050"}},
            {"shape": "ellipse", "center": [62, 98], "radius": [18, 9], "fill": "#FFFFFF80", "rotation": 25},
        ],
    }
    s["StarOff"] = {
        "size": [150, 150],
        "layers": [
            {"shape": "star", "center": [75, 73], "radius": 68, "innerRadius": 30,
             "fill": {"linear": {"from": [0, 20], "to": [0, 140], "stops": ["#B8C6D6", "#E3EAF2"]}},
             "stroke": {"width": 6, "color": "#6F8399"}},
        ],
    }
    s["ButtonGray"] = {
        "size": [240, 120], "border": [40, 40, 40, 40],
        "layers": [
            {"shape": "rect", "rect": [6, 10, 228, 104], "radius": 30,
             "fill": {"linear": {"from": [0, 10], "to": [0, 114], "stops": ["#8C98A6", "#C4CDD7"]}},
             "stroke": {"width": 5, "color": "#5A6675"}, "shadow": {"offset": [0, -5], "blur": 4, "color": "#00000050"}},
            gloss(24, 80, 192, 22, 11),
        ],
    }
    s["Sheet"] = {
        "size": [240, 240], "border": [70, 70, 70, 70],
        "layers": [
            {"shape": "rect", "rect": [0, 0, 240, 300], "radius": 60,
             "fill": {"linear": {"from": [0, 0], "to": [0, 240], "stops": ["#DDEBFA", "#FFFFFF"]}},
             "stroke": {"width": 6, "color": "#2A5A8C"}},
        ],
    }
    return {"comment": "Pictures of the popups of a run, in the gameplay art's look.",
            "pixelsPerUnit": 100, "padding": 2, "sprites": s}


def star_skeleton():
    slots = []
    timelines = []
    positions = [(-1.9, -0.1, 18, 0.8), (0.0, 0.35, 0, 1.0), (1.9, -0.1, -18, 0.8)]
    for i, (x, y, rot, scale) in enumerate(positions):
        slots.append({"name": "slot%d" % (i + 1), "attachment": sp("StarSlot"), "position": [x, y],
                      "rotation": rot, "scale": [scale, scale]})
    for i, (x, y, rot, scale) in enumerate(positions):
        slots.append({"name": "star%d" % (i + 1), "attachment": sp("Star"), "position": [x, y],
                      "rotation": rot, "scale": [scale, scale]})
        t0 = 0.15 + 0.25 * i
        timelines.append({"slot": "star%d" % (i + 1), "property": "scale",
                          "keys": [[0, [0, 0]], [t0, [0, 0]], [t0 + 0.18, [1.35, 1.35]], [t0 + 0.32, [1, 1]]]})
        timelines.append({"slot": "star%d" % (i + 1), "property": "rotate",
                          "keys": [[0, -90], [t0, -90], [t0 + 0.3, 0]]})
        timelines.append({"slot": "star%d" % (i + 1), "property": "color",
                          "keys": [[0, "#FFFFFF00"], [t0, "#FFFFFF00"], [t0 + 0.1, "#FFFFFF"]]})
    return {"comment": "The three stars over the win popup's reward: animation \"1\" drops them in one by one.",
            "slots": slots, "animations": {"1": {"duration": 1.1, "timelines": timelines}}}


def chest_skeleton():
    slots = [
        {"name": "shine", "attachment": sp("ChestShine"), "position": [0, 0.9], "scale": [1.4, 1.4], "color": "#FFFFFF00"},
        {"name": "base", "attachment": sp("ChestBase"), "position": [0, 0]},
        {"name": "lid", "attachment": sp("ChestLid"), "position": [-1.2, 0.8]},
        {"name": "lock", "attachment": sp("ChestLock"), "position": [0, 0.7]},
    ]
    idle = [
        {"slot": "base", "property": "scale", "keys": [[0, [1, 1]], [0.6, [1.03, 0.97]], [1.2, [1, 1]]]},
        {"slot": "lid", "property": "translate", "keys": [[0, [0, 0]], [0.6, [0, -0.04]], [1.2, [0, 0]]]},
        {"slot": "lock", "property": "translate", "keys": [[0, [0, 0]], [0.6, [0, -0.04]], [1.2, [0, 0]]]},
        {"slot": "lock", "property": "rotate", "keys": [[0, -4], [0.6, 4], [1.2, -4]]},
    ]
    opening = [
        {"slot": "base", "property": "scale", "keys": [[0, [1, 1]], [0.15, [1.12, 0.86]], [0.35, [0.95, 1.06]], [0.6, [1, 1]]]},
        {"slot": "lock", "property": "translate", "keys": [[0, [0, 0]], [0.2, [0, 0.3]], [0.5, [0.3, -1.2]]]},
        {"slot": "lock", "property": "rotate", "keys": [[0, 0], [0.5, -70]]},
        {"slot": "lock", "property": "color", "keys": [[0, "#FFFFFF"], [0.3, "#FFFFFF"], [0.5, "#FFFFFF00"]]},
        {"slot": "lid", "property": "rotate", "keys": [[0, 0], [0.2, 0], [0.45, 55], [0.6, 48]]},
        {"slot": "lid", "property": "translate", "keys": [[0, [0, 0]], [0.2, [0, 0.1]], [0.45, [-0.1, 0.35]], [0.6, [-0.1, 0.3]]]},
        {"slot": "shine", "property": "color", "keys": [[0, "#FFFFFF00"], [0.3, "#FFFFFF00"], [0.55, "#FFFFFF"], [0.8, "#FFFFFFC0"]]},
        {"slot": "shine", "property": "scale", "keys": [[0.3, [0.4, 0.4]], [0.6, [1.2, 1.2]], [0.8, [1, 1]]]},
    ]
    return {"comment": "The gift chest: \"Idle\" breathes while it waits, \"Open\" bursts the lock and flips the lid.",
            "slots": slots,
            "animations": {"Idle": {"duration": 1.2, "timelines": idle},
                           "Open": {"duration": 0.8, "timelines": opening}}}


# --- scene building ----------------------------------------------------------------------------------------

def rect(size, pos=(0, 0), **kw):
    r = {"sizeDelta": list(size), "anchoredPosition": list(pos)}
    r.update(kw)
    return r


STRETCH = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def label(name, text, size, pos, font, color="#FFFFFF", bold=True, align="MiddleCenter", extra=None):
    c = {"type": "Label", "text": text, "fontSize": font, "bold": bold, "alignment": align, "color": color}
    if extra:
        c.update(extra)
    return {"name": name, "rect": rect(size, pos), "components": [c]}


def image(name, sprite, size, pos=(0, 0), extra=None, children=None, comps=None, sliced=False):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": False}
    if sliced:
        c["imageType"] = "Sliced"
    if extra:
        c.update(extra)
    o = {"name": name, "rect": rect(size, pos), "components": [c] + (comps or [])}
    if children:
        o["children"] = children
    return o


def button(name, size, pos, sprite, target, component, method, text=None, font=64, icon=None, sprites_=None,
           text_name="txt"):
    children = []
    if icon:
        children.append(image("icon", icon, (80, 80), (-size[0] / 2 + 80, 4)))
    if text is not None:
        lab = {"name": text_name, "rect": dict(STRETCH, anchoredPosition=[30 if icon else 0, 4]),
               "components": [{"type": "Label", "text": text, "fontSize": font, "bold": True,
                               "alignment": "MiddleCenter", "color": "#FFFFFF"}]}
        if sprites_:
            lab["components"][0]["sprites"] = sprites_
        children.append(lab)
    onclick = [{"target": target, "component": component, "method": method}] if method else []
    return {"name": name, "rect": rect(size, pos),
            "components": [{"type": "Image", "sprite": sprite, "imageType": "Sliced"},
                           {"type": "Button", "scaleOnPress": True, "onClick": onclick}],
            "children": children}


def canvas(children, sorting=0):
    return {"name": "Canvas", "rect": {},
            "components": [{"type": "Canvas", "sortingOrder": sorting},
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]},
                           {"type": "UIScaler"}],
            "children": children}


def panel(size, children, pos=(0, 0), name="Panel", comps=None):
    return {"name": name, "rect": rect(size, pos),
            "components": [{"type": "Image", "sprite": UI + "[Panel]", "imageType": "Sliced"}] + (comps or []),
            "children": children}


def title(text, y, sprite="Ribbon", name="Title"):
    return image(name, sp(sprite), (760, 180), (0, y), sliced=True,
                 children=[label("txt", text, (620, 120), (0, 12), 72)])


def scene(name, controller, children, extra_roots=None):
    root = {"name": name, "components": [controller], "children": [canvas(children)] + (extra_roots or [])}
    return {"roots": [root]}


def toggles(y0):
    out = []
    for i, (key, text) in enumerate([("toggleMusic", "Music"), ("toggleSound", "Sound"), ("toggleVibrate", "Vibration")]):
        y = y0 - 140 * i
        out.append(label("txt" + text, text, (400, 100), (-150, y), 64, color="#35506B", bold=False, align="MiddleLeft"))
        out.append({"prefab": "UIToggleSwitch", "name": key, "rect": rect((200, 100), (230, y))})
    return out


def popup_win():
    P = "PopupWin/Canvas/Panel/"
    coin_sprites = [sp("AdIcon"), sp("Coin")]
    children = [panel((900, 1180), [
        title("LEVEL CLEAR!", 560, "RibbonGreen"),
        {"name": "Stars", "rect": rect((700, 300), (0, 360)),
         "components": [{"type": "SkeletonGraphic", "skeletonData": "PopupStarsSkeleton", "unitScale": 100}]},
        image("CoinIcon", sp("Coin"), (120, 120), (-120, 150)),
        label("txtCoin", "0", (300, 130), (110, 150), 100, color="#F5A000", align="MiddleLeft"),
        label("txtGift", "Gift balloon", (600, 70), (0, 10), 48, color="#35506B"),
        image("Bar", sp("BarFrame"), (660, 80), (-30, -70), sliced=True, children=[
            {"name": "Fill", "rect": rect((636, 54), (0, 0)),
             "components": [{"type": "Image", "sprite": sp("BarFill"), "imageType": "Filled", "fillMethod": "Horizontal",
                             "fillOrigin": 0, "fillAmount": 0, "raycastTarget": False}]},
            label("txtProcess", "0%", (400, 70), (0, 2), 48),
        ]),
        image("GiftIcon", sp("GiftBox"), (130, 130), (320, -60)),
        button("btnAds", (640, 170), (0, -280), UI + "[ButtonGreen]", "PopupWin", "PopupWin", "OnBtnAdsClicked",
               text="<sprite=0> x3 Reward", font=68, sprites_=coin_sprites, text_name="txtBtnAds"),
        button("btnNo", (480, 130), (0, -460), UI + "[ButtonOrange]", "PopupWin", "PopupWin", "OnBtnNoClicked",
               text="Get 0 <sprite=1>", font=56, sprites_=coin_sprites, text_name="txtNoAdsCoin"),
    ])]
    ctrl = {"type": "PopupWin", "onEnableSound": 3,
            "txtNoAdsCoin": P + "btnNo/txtNoAdsCoin", "txtCoin": P + "txtCoin", "txtBtnAds": P + "btnAds/txtBtnAds",
            "txtProcess": P + "Bar/txtProcess", "imgProcess": P + "Bar/Fill", "animStar": P + "Stars"}
    return scene("PopupWin", ctrl, children)


def popup_reward():
    C = "PopupReward/Canvas/Container/"
    container = {"name": "Container", "rect": STRETCH, "children": [panel((900, 1500), [
        image("vfx", sp("Glow"), (720, 720), (0, 65)),
        image("imgTitle", sp("RibbonPurple"), (640, 150), (0, 640)),
        label("txtTitle", "GIFT BALLOON", (700, 90), (0, 500), 64, color="#6A3FD0"),
        {"name": "imgGift", "rect": rect((420, 420), (0, 0)),
         "components": [{"type": "RawImage", "texture": "GiftPreviewTexture", "raycastTarget": False}]},
        {"name": "Chest", "rect": rect((500, 500), (0, -125)),
         "components": [{"type": "SkeletonGraphic", "skeletonData": "PopupChestSkeleton", "startingAnimation": "Idle",
                         "startingLoop": True, "unitScale": 100}]},
        button("btnOpen", (600, 160), (0, -480), UI + "[ButtonGreen]", "PopupReward", "PopupReward", "OnBtnOpenClicked",
               text="<sprite=0> OPEN", font=68, sprites_=[sp("AdIcon")]),
        button("btnSkip", (420, 120), (0, -640), UI + "[ButtonOrange]", "PopupReward", "PopupReward", "OnBtnSkipClicked",
               text="No, thanks", font=52),
        button("btnUse", (600, 160), (0, -420), UI + "[ButtonGreen]", "PopupReward", "PopupReward", "OnBtnUseClicked",
               text="USE IT NOW", font=68),
        button("btnContinue", (420, 120), (0, -600), UI + "[ButtonOrange]", "PopupReward", "PopupReward",
               "OnBtnContinueClicked", text="CONTINUE", font=52),
    ])]}
    wait = {"name": "Wait", "rect": STRETCH, "children": [panel((760, 640), [
        label("txtWait", "Get ready!", (640, 120), (0, 170), 72, color="#2A5A8C"),
        image("Ring", sp("Ring"), (280, 280), (0, -60), children=[label("timeTxt", "2", (240, 200), (0, 4), 130)]),
    ])]}
    ctrl = {"type": "PopupReward", "onEnableSound": 5, "delayTime": 2.0,
            "container": "PopupReward/Canvas/Container", "wait": "PopupReward/Canvas/Wait",
            "timeTxt": "PopupReward/Canvas/Wait/Panel/Ring/timeTxt",
            "spriteReward": sp("RibbonPurple"), "spriteUnlocked": sp("RibbonGreen"),
            "imgTitle": C + "Panel/imgTitle", "imgGift": C + "Panel/imgGift", "vfx": C + "Panel/vfx",
            "btnOpen": C + "Panel/btnOpen", "btnSkip": C + "Panel/btnSkip", "btnContinue": C + "Panel/btnContinue",
            "btnUse": C + "Panel/btnUse", "gift": C + "Panel/Chest", "rewardCamera": "PopupReward/RewardCamera"}
    cam = {"name": "RewardCamera", "transform": {"position": [0, 0]},
           "components": [{"type": "Camera", "orthographicSize": 0.75, "backgroundColor": "#E6F0FA",
                           "clearFlags": "SolidColor", "depth": -10, "targetTexture": "GiftPreviewTexture"}]}
    return scene("PopupReward", ctrl, [container, wait], [cam])


def popup_revive():
    P = "PopupRevive/Canvas/Panel/"
    children = [panel((880, 1120), [
        title("CONTINUE?", 540),
        {"name": "Countdown", "rect": rect((320, 320), (0, 200)), "children": [
            image("Ring", sp("Ring"), (320, 320)),
            label("txtCountdown", "5", (260, 220), (0, 6), 160),
        ]},
        {"name": "vfx", "rect": rect((320, 320), (0, 200)), "components": [
            {"type": "UIParticleSystem", "sprite": sp("Spark"), "burst": 40, "startSize": 60, "endSize": 10,
             "speed": [300, 900], "startColor": "#FFE45A", "endColor": "#E5482A00"}],
         "children": [image("Burst", sp("Burst"), (260, 260))]},
        label("txtOffer", "Watch a video to save your balloon", (760, 140), (0, -30), 50, color="#35506B", bold=False),
        {"name": "ReviveGroup", "rect": rect((640, 180), (0, -230)), "children": [
            button("btnRevive", (640, 170), (0, 0), UI + "[ButtonGreen]", "PopupRevive", "PopupRevive",
                   "OnBtnReviveClicked", text="<sprite=0> REVIVE", font=68, sprites_=[sp("AdIcon")]),
        ]},
        button("btnNo", (420, 120), (0, -420), UI + "[ButtonOrange]", "PopupRevive", "PopupRevive", "OnBtnNoClicked",
               text="No, thanks", font=52),
    ])]
    ctrl = {"type": "PopupRevive", "txtCountdown": P + "Countdown/txtCountdown", "vfx": P + "vfx",
            "btnRevive": P + "ReviveGroup/btnRevive", "btnNo": P + "btnNo"}
    return scene("PopupRevive", ctrl, children)


def popup_lose():
    children = [panel((880, 1060), [
        title("LEVEL FAILED", 510),
        image("Burst", sp("Burst"), (300, 300), (0, 230)),
        label("txtLose", "Your balloon burst!", (760, 100), (0, 20), 58, color="#35506B", bold=False),
        button("btnRetry", (600, 160), (0, -200), UI + "[ButtonGreen]", "PopupLose", "PopupLose", "OnBtnRetryClicked",
               text="RETRY", font=68, icon=sp("IconRetry")),
        button("btnHome", (600, 150), (0, -380), UI + "[ButtonOrange]", "PopupLose", "PopupLose", "OnBtnHomeClicked",
               text="HOME", font=64, icon=sp("IconHome")),
    ])]
    return scene("PopupLose", {"type": "PopupLose", "onEnableSound": 2}, children)


def popup_pause():
    children = [panel((860, 1100), [
        label("txtTitle", "PAUSED", (700, 140), (0, 430), 96, color="#2A5A8C"),
    ] + toggles(230) + [
        button("btnResume", (560, 150), (0, -230), UI + "[ButtonGreen]", "PopupPause", "QorController", "OnKeyBack",
               text="RESUME", font=64),
        button("btnHome", (560, 150), (0, -410), UI + "[ButtonOrange]", "PopupPause", "PopupPause", "OnBtnHomeClicked",
               text="HOME", font=64, icon=sp("IconHome")),
    ], comps=[{"type": "Settings", "toggleMusic": "PopupPause/Canvas/Panel/toggleMusic",
               "toggleSound": "PopupPause/Canvas/Panel/toggleSound",
               "toggleVibrate": "PopupPause/Canvas/Panel/toggleVibrate"}])]
    scn = scene("PopupPause", {"type": "PopupPause", "settings": "PopupPause/Canvas/Panel"}, children)
    bind_toggles(scn, "PopupPause")
    return scn


def bind_toggles(scn, name):
    # The toggles call the switch panel's handlers when the player flips them.
    panel_obj = scn["roots"][0]["children"][0]["children"][0]
    for child in panel_obj["children"]:
        key = child.get("name", "")
        method = {"toggleMusic": "OnToggleMusic", "toggleSound": "OnToggleSound", "toggleVibrate": "OnToggleVibrate"}.get(key)
        if method:
            child["components"] = [{"type": "Toggle", "onValueChanged": [
                {"target": name + "/Canvas/Panel", "component": "Settings", "method": method}]}]


def popup_quit():
    children = [panel((860, 900), [
        title("QUIT LEVEL?", 410),
        label("txtQuit", "Leave this level and go home?", (760, 200), (0, 130), 56, color="#35506B", bold=False),
        button("btnHome", (560, 150), (0, -90), UI + "[ButtonOrange]", "PopupQuit", "PopupQuit", "OnBtnHomeClicked",
               text="HOME", font=64, icon=sp("IconHome")),
        button("btnStay", (560, 150), (0, -270), UI + "[ButtonGreen]", "PopupQuit", "QorController", "OnKeyBack",
               text="STAY", font=64),
    ])]
    return scene("PopupQuit", {"type": "PopupQuit"}, children)


def popup_settings():
    children = [panel((860, 880), [
        label("txtTitle", "SETTINGS", (700, 140), (0, 320), 96, color="#2A5A8C"),
    ] + toggles(140) + [
        button("btnPrivacy", (560, 130), (0, -300), UI + "[ButtonOrange]", "PopupSettings", None, None,
               text="PRIVACY OPTIONS", font=50),
        button("btnClose", (130, 130), (360, 370), UI + "[RoundButton]", "PopupSettings", "QorController", "OnKeyBack",
               icon=None),
    ], comps=[{"type": "Settings", "toggleMusic": "PopupSettings/Canvas/Panel/toggleMusic",
               "toggleSound": "PopupSettings/Canvas/Panel/toggleSound",
               "toggleVibrate": "PopupSettings/Canvas/Panel/toggleVibrate"}])]
    close = children[0]["children"][-1]
    close["components"][0] = {"type": "Image", "sprite": UI + "[RoundButton]"}
    close["children"] = [image("icon", sp("IconClose"), (70, 70))]
    scn = scene("PopupSettings", {"type": "PopupSettings", "settings": "PopupSettings/Canvas/Panel",
                                  "_privacyButton": "PopupSettings/Canvas/Panel/btnPrivacy"}, children)
    bind_toggles(scn, "PopupSettings")
    return scn


def popup_no_internet():
    children = [panel((860, 900), [
        title("NO INTERNET", 410),
        image("Icon", sp("WifiOff"), (220, 200), (0, 190)),
        label("txtInfo", "Please check your connection", (760, 120), (0, 10), 54, color="#35506B", bold=False),
        button("btnOpenSettings", (600, 150), (0, -220), UI + "[ButtonGreen]", "PopupNoInternet", "PopupNoInternet",
               "OnBtnOpenSettingsClicked", text="SETTINGS", font=60),
    ])]
    return scene("PopupNoInternet", {"type": "PopupNoInternet", "btnOpenSettings": "PopupNoInternet/Canvas/Panel/btnOpenSettings"},
                 children)


# --- rating and offline ------------------------------------------------------------------------------------

def prefab_canvas(name, components, children, sorting=None):
    """A root canvas of its own (the screen is its rectangle), or without a sorting order a canvas drawn in
    the batch of the scene it is made under."""
    canvas_ = {"type": "Canvas", "overrideSorting": sorting is not None, "sortingOrder": sorting or 0}
    return {"name": name, "rect": {} if sorting is not None else dict(STRETCH),
            "components": [canvas_,
                           {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1080, 1920]}] + components,
            "children": children}


def backdrop(name="Backdrop", color="#000000A0", button=False):
    comps = [{"type": "Image", "color": color, "raycastTarget": True}]
    if button:
        comps.append({"type": "Button", "transition": "None", "onClick": []})
    return {"name": name, "rect": dict(STRETCH), "components": comps}


def rate_sheet():
    """The five-star sheet PopupRate makes at each opening; it slides up from the bottom by 852 units."""
    stars = []
    for i in range(5):
        stars.append({"name": "Star%d" % (i + 1), "rect": rect((150, 150), (-340 + 170 * i, 0)),
                      "components": [{"type": "Image", "sprite": sp("StarOff")},
                                     {"type": "Button", "scaleOnPress": False,
                                      "onClick": [{"target": ".", "component": "Zeph.Rate.RateManager",
                                                   "method": "OnStarClick", "int": i}]},
                                     {"type": "Zeph.Rate.ButtonScale", "_scaleValue": [1.0, 1.15], "_scaleSpeed": 2.0}],
                      "children": [image("on", sp("StarOn"), (150, 150), extra={"raycastTarget": False})]})
        stars[-1]["children"][0]["active"] = False
    submit_gray = image("SubmitGray", sp("ButtonGray"), (520, 140), (0, -320), sliced=True,
                        children=[label("txt", "SUBMIT", (480, 120), (0, 4), 60)])
    submit_green = button("SubmitGreen", (520, 140), (0, -320), UI + "[ButtonGreen]", ".", "Zeph.Rate.RateManager",
                          "HidePopup", text="SUBMIT", font=60)
    submit_green["components"].append({"type": "Zeph.Rate.ButtonScale"})
    submit_green["active"] = False
    feedback = {"name": "Feedback", "rect": rect((960, 300), (0, 0), scale=[0, 0]),
                "children": [
                    label("txtFeedback", "Thank you! Tell us what would make the game better.", (900, 120), (0, 90), 50,
                          color="#35506B", bold=False),
                    button("btnFeedback", (560, 130), (0, -60), UI + "[ButtonOrange]", ".", "Zeph.Rate.RateManager",
                           "HidePopup", text="SEND FEEDBACK", font=52),
                ]}
    panel_ = {"name": "Panel", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                        "sizeDelta": [1080, 852], "anchoredPosition": [0, -852]},
              "components": [{"type": "Image", "sprite": sp("Sheet"), "imageType": "Sliced", "raycastTarget": True}],
              "children": [
                  label("Title", "Do you enjoy Balloon Guard?", (980, 140), (0, 300), 66, color="#2A5A8C"),
                  {"name": "TopPoint", "rect": rect((10, 10), (0, 290))},
                  {"name": "StarRow", "rect": rect((860, 160), (0, 140)), "children": stars},
                  feedback,
                  submit_gray,
                  submit_green,
              ]}
    rm = {"type": "Zeph.Rate.RateManager",
          "starsOn": ["Panel/StarRow/Star%d/on" % (i + 1) for i in range(5)],
          "starRow": "Panel/StarRow", "feedbackObj": "Panel/Feedback", "titleObject": "Panel/Title",
          "container": "Panel", "topPoint": "Panel/TopPoint", "canvas": ".", "canvasGroup": ".",
          "btnBackdrop": "Backdrop", "objSubmitGray": "Panel/SubmitGray", "objSubmitGreen": "Panel/SubmitGreen",
          "effectTime": 0.2, "panelHeight": 852}
    root = prefab_canvas("RateSheet", [{"type": "CanvasGroup"}, rm], [backdrop(button=True), panel_])
    return root


def popup_rate():
    return {"roots": [{"name": "PopupRate",
                       "components": [{"type": "PopupRate", "ratePrefab": "RateSheet",
                                       "container": "PopupRate/Canvas/Container"}],
                       "children": [canvas([{"name": "Container", "rect": dict(STRETCH)}])]}]}


def store_review_dialog():
    """The desktop's stand-in of the store's review sheet."""
    box = {"name": "Dialog", "rect": rect((760, 560), (0, 0)),
           "components": [{"type": "Image", "sprite": UI + "[Panel]", "imageType": "Sliced", "raycastTarget": True}],
           "children": [
               label("txtStore", "STORE REVIEW", (680, 90), (0, 200), 46, color="#7A8899"),
               label("txtTitle", "Rate Balloon Guard", (680, 110), (0, 110), 62, color="#2A5A8C"),
               {"name": "Stars", "rect": rect((600, 110), (0, -10)),
                "children": [image("s%d" % i, sp("StarOn"), (100, 100), (-220 + 110 * i, 0)) for i in range(5)]},
               label("txtNote", "(desktop stand-in: nothing is sent)", (680, 70), (0, -100), 36, color="#7A8899",
                     bold=False),
               button("btnClose", (360, 120), (0, -200), UI + "[ButtonGreen]", ".", "StoreReviewDialog",
                      "OnBtnCloseClicked", text="OK", font=56),
           ]}
    return prefab_canvas("StoreReviewDialog", [{"type": "StoreReviewDialog"}],
                         [backdrop(color="#00000070"), box], 31000)


def panel_no_internet():
    """The offline cover over everything (it sits in the Main scene)."""
    content = {"name": "Content", "rect": dict(STRETCH), "active": False,
               "children": [
                   backdrop(color="#0B2340E6"),
                   panel((860, 900), [
                       title("OFFLINE", 410),
                       image("Icon", sp("WifiOff"), (220, 200), (0, 190)),
                       label("txtInfo", "This game needs the internet.\nTurn on Wi-Fi or mobile data.", (780, 180),
                             (0, -10), 50, color="#35506B", bold=False),
                       button("btnOk", (600, 150), (0, -250), UI + "[ButtonGreen]", "", None, None,
                              text="WI-FI SETTINGS", font=56),
                   ]),
               ]}
    return prefab_canvas("PanelNoInternet", [{"type": "PanelNoInternet", "_content": "Content",
                                              "_btnOk": "Content/Panel/btnOk"}], [content], 30500)


def panel_rating():
    """The two-step rating panel; nothing in the game's flow shows it."""
    stars = [{"name": "Star%d" % (i + 1), "rect": rect((130, 130), (-300 + 150 * i, 60)),
              "components": [{"type": "Image", "sprite": sp("StarOff")}, {"type": "Button", "scaleOnPress": True}]}
             for i in range(5)]
    step1 = {"name": "Step1", "rect": dict(STRETCH), "children": [
        label("txtTitle", "Rate Balloon Guard", (760, 120), (0, 280), 66, color="#2A5A8C")] + stars + [
        button("btnRate", (460, 130), (0, -130), UI + "[ButtonGreen]", "", None, None, text="RATE", font=58),
        button("btnLater", (300, 110), (-170, -290), UI + "[ButtonOrange]", "", None, None, text="LATER", font=46),
        button("btnNever", (300, 110), (170, -290), UI + "[ButtonOrange]", "", None, None, text="NEVER", font=46),
    ]}
    step2 = {"name": "Step2", "rect": dict(STRETCH), "active": False, "children": [
        label("txtTitle", "Tell us how to do better", (760, 120), (0, 220), 58, color="#2A5A8C"),
        button("btnGiveFeedback", (520, 130), (0, 0), UI + "[ButtonGreen]", "", None, None, text="GIVE FEEDBACK", font=50),
        button("btnNoThanks", (420, 110), (0, -180), UI + "[ButtonOrange]", "", None, None, text="NO THANKS", font=46),
    ]}
    pr = {"type": "PanelRating", "_step1": "Panel/Step1", "_step2": "Panel/Step2",
          "_btnArray": ["Panel/Step1/Star%d" % (i + 1) for i in range(5)],
          "_goldStar": sp("StarOn"), "_silverStar": sp("StarOff"),
          "_btnRate": "Panel/Step1/btnRate", "_btnLater": "Panel/Step1/btnLater", "_btnNever": "Panel/Step1/btnNever",
          "_btnNoThanks": "Panel/Step2/btnNoThanks", "_btnGiveFeedback": "Panel/Step2/btnGiveFeedback"}
    return prefab_canvas("PanelRating", [pr], [backdrop(), panel((860, 760), [step1, step2])], 13)


def main():
    written = []
    write_json("sprites/ui/popups.json", sprites(), written)
    write_json("sprites/ui/popup-stars-skeleton.json", star_skeleton(), written)
    write_json("sprites/ui/popup-chest-skeleton.json", chest_skeleton(), written)
    scenes = {
        "PopupWin": popup_win(), "PopupReward": popup_reward(), "PopupRevive": popup_revive(),
        "PopupLose": popup_lose(), "PopupPause": popup_pause(), "PopupQuit": popup_quit(),
        "PopupSettings": popup_settings(), "PopupNoInternet": popup_no_internet(), "PopupRate": popup_rate(),
    }
    prefabs = {"RateSheet": rate_sheet(), "StoreReviewDialog": store_review_dialog(),
               "PanelNoInternet": panel_no_internet(), "PanelRating": panel_rating()}
    for name, value in prefabs.items():
        write_json("prefabs/ui/" + name + ".json", value, written)
    for name, value in scenes.items():
        write_json("scenes/" + name + ".json", value, written)
    catalogue = {
        SHEET: {"kind": "spritesheet", "file": "sprites/ui/popups.json"},
        "PopupStarsSkeleton": {"kind": "skeleton", "file": "sprites/ui/popup-stars-skeleton.json"},
        "PopupChestSkeleton": {"kind": "skeleton", "file": "sprites/ui/popup-chest-skeleton.json"},
        "GiftPreviewTexture": {"kind": "rendertexture", "width": 256, "height": 256},
    }
    for name in scenes:
        if name != "PopupPause":  # listed with the screens
            catalogue[name] = {"kind": "scene", "file": "scenes/" + name + ".json"}
    for name in prefabs:
        catalogue[name] = {"kind": "prefab", "file": "prefabs/ui/" + name + ".json"}
    write_json("catalogue/popups.json", catalogue, written)
    print("wrote %d files" % len(written))


if __name__ == "__main__":
    main()
