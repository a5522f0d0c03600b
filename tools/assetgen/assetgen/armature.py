"""Armatures: bone frames cut from full-size part drawings, rest poses and movements.

Coordinates of the armature file: points, y up, rotation in degrees clockwise; a root bone is
relative to the centre of the armature's content box. Part drawings are made on a square
canvas of CANVAS pixels whose centre is the armature centre (1 px = 2 points).
"""
import json
import math

import numpy as np

from .canvas import Canvas, composite

CANVAS = 200          # pixels; the content box (150 px, 300 points) sits centred in it
POINTS_PER_PX = 2.0


def crop_part(img):
    """Cuts a part drawing to its ink (even-sized, 1 px margin). Returns (frame, centre in points)."""
    a = img[..., 3]
    ys, xs = np.where(a > 0)
    if len(xs) == 0:
        raise ValueError("empty part")
    x0, x1 = xs.min() - 1, xs.max() + 2
    y0, y1 = ys.min() - 1, ys.max() + 2
    if (x1 - x0) % 2:
        x1 += 1
    if (y1 - y0) % 2:
        y1 += 1
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(img.shape[1], x1), min(img.shape[0], y1)
    frame = img[y0:y1, x0:x1].copy()
    c = img.shape[1] / 2.0
    cx = (x0 + x1) / 2.0
    cy = (y0 + y1) / 2.0
    return frame, ((cx - c) * POINTS_PER_PX, (c - cy) * POINTS_PER_PX)


class Armature:
    def __init__(self, name, size):
        self.name = name
        self.size = list(size)
        self.bones = []
        self.frames = {}
        self.movements = {}

    def add_part(self, bone, frame_name, img, parent="", z=0, opacity=255):
        """Adds a bone showing a part drawn on the full canvas; its rest position is the part's centre."""
        frame, (x, y) = crop_part(img)
        self.frames[frame_name] = frame
        if parent:
            p = self.bone(parent)
            x, y = x - p["_ax"], y - p["_ay"]
            ax, ay = x + p["_ax"], y + p["_ay"]
        else:
            ax, ay = x, y
        self.bones.append({"name": bone, "parent": parent, "frame": frame_name,
                           "x": round(x, 2), "y": round(y, 2), "rotation": 0, "scaleX": 1, "scaleY": 1,
                           "opacity": opacity, "z": z, "_ax": ax, "_ay": ay})

    def bone(self, name):
        for b in self.bones:
            if b["name"] == name:
                return b
        raise KeyError(name)

    def movement(self, name, duration, loop, keys):
        """keys: bone -> list of dicts with "t" and the fields that differ from the rest pose."""
        full = {}
        for bone, ks in keys.items():
            rest = self.bone(bone)
            out = []
            for k in ks:
                e = {"t": round(k["t"], 4)}
                for f in ("x", "y", "rotation", "scaleX", "scaleY", "opacity"):
                    if f in k:
                        v = k[f]
                        if f in ("x", "y") and k.get("rel", True):
                            v = rest[f] + v
                        e[f] = round(v, 4) if f != "opacity" else int(round(v))
                out.append(e)
            full[bone] = out
        self.movements[name] = {"duration": round(duration, 4), "loop": loop, "keys": full}

    def to_json(self):
        bones = [{k: v for k, v in b.items() if not k.startswith("_")} for b in self.bones]
        return {"size": self.size, "bones": bones, "movements": self.movements}


def write_armatures(path, armatures):
    doc = {"armatures": {a.name: a.to_json() for a in armatures}}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


# ---------------------------------------------------------------------------------------------
# Pose evaluation (used for previews and the contact sheet; mirrors what the engine does)

def _interp(keys, t, field, rest):
    ks = [k for k in keys if field in k]
    if not ks:
        return rest
    if t <= ks[0]["t"]:
        return ks[0][field]
    for a, b in zip(ks, ks[1:]):
        if a["t"] <= t <= b["t"]:
            u = 0 if b["t"] == a["t"] else (t - a["t"]) / (b["t"] - a["t"])
            return a[field] + (b[field] - a[field]) * u
    return ks[-1][field]


def pose(arm_json, movement, t):
    """World transform per bone: dict name -> (matrix 2x3 in points, opacity 0..1)."""
    mv = arm_json["movements"].get(movement, {"keys": {}, "duration": 1, "loop": True})
    if mv.get("loop") and mv["duration"] > 0:
        t = t % mv["duration"]
    world = {}
    for b in arm_json["bones"]:
        keys = mv["keys"].get(b["name"], [])
        v = {f: _interp(keys, t, f, b[f]) for f in ("x", "y", "rotation", "scaleX", "scaleY", "opacity")}
        th = math.radians(v["rotation"])
        c, s = math.cos(th), math.sin(th)
        # y up, clockwise: x' = c x + s y ; y' = -s x + c y
        local = np.array([[c * v["scaleX"], s * v["scaleY"], v["x"]],
                          [-s * v["scaleX"], c * v["scaleY"], v["y"]],
                          [0, 0, 1]], dtype=np.float64)
        op = v["opacity"] / 255.0
        if b["parent"]:
            pm, pop = world[b["parent"]]
            m = pm @ local
            op *= pop
        else:
            m = local
        world[b["name"]] = (m, op)
    return world


def render_pose(arm_json, frames, movement="normal", t=0.0, scale=1.0, pad=20):
    """Draws an armature pose to an RGBA array at `scale` (1.0 = one pixel per two points)."""
    import cairo
    from .canvas import surface_from_image
    w, h = arm_json["size"]
    W, H = int(w / 2 * scale) + pad * 2, int(h / 2 * scale) + pad * 2
    cv = Canvas(W, H)
    ctx = cv.ctx
    world = pose(arm_json, movement, t)
    for b in sorted(arm_json["bones"], key=lambda b: b["z"]):
        m, op = world[b["name"]]
        img = frames[b["frame"]]
        fh, fw = img.shape[:2]
        ctx.save()
        # points (y up, origin at centre) -> pixels (y down)
        ctx.translate(W / 2, H / 2)
        ctx.scale(scale / 2, -scale / 2)
        ctx.transform(cairo.Matrix(m[0, 0], m[1, 0], m[0, 1], m[1, 1], m[0, 2], m[1, 2]))
        ctx.scale(2, -2)  # frame pixels -> points, y down inside the frame
        ctx.translate(-fw / 2, -fh / 2)
        ctx.set_source_surface(surface_from_image(img), 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint_with_alpha(op)
        ctx.restore()
    return cv.image()


def rest_image(arm, scale=1.0):
    return render_pose(arm.to_json(), arm.frames, "normal", 0.0, scale)


__all__ = ["Armature", "CANVAS", "crop_part", "write_armatures", "render_pose", "rest_image", "composite"]
