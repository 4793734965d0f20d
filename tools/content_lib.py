"""Shared helpers of the content generators: a compact JSON writer and shape builders for sprite
descriptions (docs/content-formats.md, "Sprites"). Coordinates are canvas pixels, origin bottom-left."""

import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")


def _num(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        if math.isfinite(v) and abs(v - round(v)) < 1e-9 and abs(v) < 1e9:
            return str(int(round(v)))
        s = ("%.4f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return json.dumps(v, ensure_ascii=False)


def _inline(v):
    if isinstance(v, dict):
        return "{" + ", ".join(json.dumps(k) + ": " + _inline(x) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_inline(x) for x in v) + "]"
    if v is None:
        return "null"
    return _num(v)


def dumps(v, indent=0, width=110):
    """JSON with short objects and lists kept on one line, so content files stay readable in review."""
    pad = " " * indent
    flat = _inline(v)
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    inner = " " * (indent + 2)
    if isinstance(v, dict):
        parts = [inner + json.dumps(k) + ": " + dumps(x, indent + 2, width).lstrip() for k, x in v.items()]
        return "{\n" + ",\n".join(parts) + "\n" + pad + "}"
    parts = [inner + dumps(x, indent + 2, width).lstrip() for x in v]
    return "[\n" + ",\n".join(parts) + "\n" + pad + "]"


def write_json(relpath, value, written):
    path = os.path.join(CONTENT, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = dumps(value) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    written.append(relpath)


# --- shapes -----------------------------------------------------------------------------------------------

def _r(v):
    return round(v, 2) if isinstance(v, float) else v


def _pt(p):
    return [_r(p[0]), _r(p[1])]


def circle(c, r, fill=None, **kw):
    d = {"shape": "circle", "center": _pt(c), "radius": _r(r)}
    if fill is not None:
        d["fill"] = fill
    d.update(kw)
    return d


def ellipse(c, r, fill=None, **kw):
    d = {"shape": "ellipse", "center": _pt(c), "radius": _pt(r)}
    if fill is not None:
        d["fill"] = fill
    d.update(kw)
    return d


def rect(c, size, fill=None, radius=None, **kw):
    d = {"shape": "rect", "center": _pt(c), "size": _pt(size)}
    if radius:
        d["radius"] = _r(radius)
    if fill is not None:
        d["fill"] = fill
    d.update(kw)
    return d


def poly(points, fill=None, **kw):
    d = {"shape": "polygon", "points": [_pt(p) for p in points]}
    if fill is not None:
        d["fill"] = fill
    d.update(kw)
    return d


def star(c, r, inner, points=5, fill=None, **kw):
    d = {"shape": "star", "center": _pt(c), "radius": _r(r), "innerRadius": _r(inner), "points": points}
    if fill is not None:
        d["fill"] = fill
    d.update(kw)
    return d


def line(points, width, color, **kw):
    d = {"shape": "line", "points": [_pt(p) for p in points], "width": _r(width), "color": color}
    d.update(kw)
    return d


def radial(c, r, stops):
    return {"radial": {"center": _pt(c), "radius": _r(r), "stops": stops}}


def linear(a, b, stops):
    return {"linear": {"from": _pt(a), "to": _pt(b), "stops": stops}}


def stroke(width, color):
    return {"width": width, "color": color}


def shadow(dx, dy, blur, color):
    return {"offset": [dx, dy], "blur": blur, "color": color}


def shift(layers, dx, dy):
    """The same layers moved by (dx, dy) pixels (gradients move with them)."""
    out = []
    for layer in layers:
        l = json.loads(json.dumps(layer))
        if "center" in l:
            l["center"] = _pt((l["center"][0] + dx, l["center"][1] + dy))
        if "points" in l and isinstance(l["points"], list):
            l["points"] = [_pt((p[0] + dx, p[1] + dy)) for p in l["points"]]
        for key in ("fill", "color"):
            paint = l.get(key)
            if isinstance(paint, dict):
                if "radial" in paint:
                    c = paint["radial"]["center"]
                    paint["radial"]["center"] = _pt((c[0] + dx, c[1] + dy))
                if "linear" in paint:
                    for end in ("from", "to"):
                        c = paint["linear"][end]
                        paint["linear"][end] = _pt((c[0] + dx, c[1] + dy))
        s = l.get("stroke")
        if isinstance(s, dict) and isinstance(s.get("color"), dict):
            shift_paint = shift([{"fill": s["color"]}], dx, dy)[0]["fill"]
            s["color"] = shift_paint
        out.append(l)
    return out


def wave(x0, x1, y, amp, periods, steps=24):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        pts.append((x0 + (x1 - x0) * t, y + amp * math.sin(t * periods * 2 * math.pi)))
    return pts
