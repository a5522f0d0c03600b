"""The six pets, the bomb, the rainbow colour pet, the chain line and the focus ring.

Every pet is a soft-shaded ball with its own silhouette and face, so the animals stay apart for
players who cannot tell the colours apart: the pig has pointed ears and a big snout, the panda
round black ears and eye patches, the dog long floppy ears and a muzzle, the squirrel tufted
ears and a bushy tail, the penguin no ears but a beak, a white face mask and flippers, the frog
eyes on top of its head and a wide grin.

Parts are drawn on the full CANVAS so their positions come out of the drawing itself; the
armature module cuts them to bone frames.
"""
import math

from .armature import CANVAS, Armature
from .canvas import (Canvas, INK, alpha, darken, ellipse, fill_stroke, gloss_spot, heart_path, lighten, linear,
                     mix, radial, rgb, soft_ball, star_path)

C = CANVAS / 2.0          # canvas centre (pixels)
BX, BY, BR = C, C + 6, 64  # body ball: centre and radius in pixels
CONTENT = [300, 300]       # armature content box in points

# name, armature, body colour, outline tint, eye y, eye spacing
PETS = [
    ("pig", "PigAnim", "#ff9ec0"),
    ("panda", "PandaAnim", "#f6f4ee"),
    ("dog", "DogAnim", "#f2b544"),
    ("squirrel", "SquirrelAnim", "#e0672a"),
    ("penguin", "PenguinAnim", "#3d64b8"),
    ("frog", "FrogAnim", "#6cc63f"),
]


def outline_of(base):
    return mix(darken(base, 0.62), INK, 0.55)


def new():
    cv = Canvas(CANVAS, CANVAS)
    return cv, cv.ctx


OUT_W = 3.6


def body_ball(ctx, base, cx=BX, cy=BY, r=BR, squash=1.0):
    soft_ball(ctx, cx, cy, r, r * squash, base, outline_of(base), OUT_W, light=0.42, shade=0.3, gloss=0.6)


def blush(ctx, cx, cy, dx=40, color="#ff6f8e", a=0.45):
    for s in (-1, 1):
        ellipse(ctx, cx + s * dx, cy, 11, 6.5)
        ctx.set_source(radial(ctx, cx + s * dx, cy, 0, cx + s * dx, cy, 11,
                              [(0, alpha(color, a)), (1, alpha(color, 0))]))
        ctx.fill()


def smile(ctx, cx, cy, w, color, width=3.0, depth=None):
    depth = w * 0.45 if depth is None else depth
    ctx.move_to(cx - w, cy)
    ctx.curve_to(cx - w * 0.5, cy + depth, cx + w * 0.5, cy + depth, cx + w, cy)
    fill_stroke(ctx, None, color, width)


def open_eyes(ctx, pos, rx=8.5, ry=11.0, iris="#2a1a12", look=(0, 0)):
    for (x, y) in pos:
        ellipse(ctx, x, y, rx + 2.2, ry + 2.2)
        fill_stroke(ctx, "#ffffff")
        ellipse(ctx, x + look[0], y + look[1], rx, ry)
        fill_stroke(ctx, radial(ctx, x - 2, y - 3, 0, x, y, ry * 1.1, [(0, lighten(iris, 0.25)), (1, iris)]))
        ellipse(ctx, x - rx * 0.3 + look[0], y - ry * 0.38 + look[1], rx * 0.42, ry * 0.33)
        fill_stroke(ctx, "#ffffff")
        ellipse(ctx, x + rx * 0.38 + look[0], y + ry * 0.42 + look[1], rx * 0.18, ry * 0.14)
        fill_stroke(ctx, alpha("#ffffff", 0.85))


def lid_eyes(ctx, pos, skin, line, happy=False, rx=8.5, ry=11.0):
    """Closed eyes (a blink: the lid covers the eye, a curved lash line) or happy arcs (^ ^)."""
    for (x, y) in pos:
        ellipse(ctx, x, y, rx + 3.2, ry + 3.2)
        fill_stroke(ctx, skin)
        if happy:
            ctx.move_to(x - rx, y + 3)
            ctx.curve_to(x - rx * 0.5, y - ry * 0.9, x + rx * 0.5, y - ry * 0.9, x + rx, y + 3)
        else:
            ctx.move_to(x - rx, y - 1)
            ctx.curve_to(x - rx * 0.5, y + ry * 0.7, x + rx * 0.5, y + ry * 0.7, x + rx, y - 1)
        fill_stroke(ctx, None, line, 3.4)


def eye_positions(spread=22, y=-6):
    return [(BX - spread, BY + y), (BX + spread, BY + y)]


# ---------------------------------------------------------------------------------------------
# One function per animal: returns the list of parts (bone, part drawing, parent, z) and the
# colour used to cover the eyes for a blink.

def pig_parts(base):
    ol = outline_of(base)
    parts = []
    for side in (-1, 1):
        cv, ctx = new()
        x0 = BX + side * 30
        ctx.move_to(x0 - side * 22, BY - 48)
        ctx.curve_to(x0 - side * 12, BY - 74, x0 + side * 14, BY - 88, x0 + side * 28, BY - 84)
        ctx.curve_to(x0 + side * 34, BY - 64, x0 + side * 26, BY - 46, x0 + side * 14, BY - 36)
        ctx.close_path()
        fill_stroke(ctx, linear(ctx, 0, BY - 88, 0, BY - 40, [(0, lighten(base, 0.2)), (1, darken(base, 0.08))]),
                    ol, OUT_W)
        ctx.move_to(x0 - side * 10, BY - 52)
        ctx.curve_to(x0 - side * 2, BY - 68, x0 + side * 12, BY - 76, x0 + side * 21, BY - 75)
        ctx.curve_to(x0 + side * 22, BY - 62, x0 + side * 17, BY - 52, x0 + side * 8, BY - 45)
        ctx.close_path()
        fill_stroke(ctx, darken(mix(base, "#ff5f8f", 0.5), 0.05))
        parts.append(("ear_l" if side < 0 else "ear_r", cv.image(), "body", 0))
    cv, ctx = new()
    body_ball(ctx, base)
    blush(ctx, BX, BY + 14, 44)
    # snout
    sx, sy = BX, BY + 18
    ellipse(ctx, sx, sy, 25, 17)
    fill_stroke(ctx, radial(ctx, sx - 6, sy - 7, 2, sx, sy, 26, [(0, lighten("#ff86ab", 0.35)), (1, "#f06a96")]),
                ol, 3.2)
    for s in (-1, 1):
        ellipse(ctx, sx + s * 9, sy + 1, 4.2, 6.5)
        fill_stroke(ctx, darken("#c2406c", 0.2))
    gloss_spot(ctx, sx - 9, sy - 9, 8, 4, 0.55)
    smile(ctx, BX, BY + 41, 9, ol, 3.0)
    parts.insert(0, ("body", cv.image(), "", 1))
    return parts, base


def panda_parts(base):
    ol = outline_of("#6d6d72")
    parts = []
    black = "#2c2a30"
    for side in (-1, 1):
        cv, ctx = new()
        ex, ey = BX + side * 46, BY - 50
        soft_ball(ctx, ex, ey, 21, 20, black, INK, OUT_W, light=0.35, shade=0.2, gloss=0.25)
        parts.append(("ear_l" if side < 0 else "ear_r", cv.image(), "body", 0))
    cv, ctx = new()
    soft_ball(ctx, BX, BY, BR, BR, base, ol, OUT_W, light=0.3, shade=0.18, gloss=0.5)
    # the shading of white fur: a cool grey under-side
    ctx.save()
    ellipse(ctx, BX, BY, BR - 2, BR - 2)
    ctx.clip()
    ellipse(ctx, BX + 8, BY + 40, 70, 36)
    ctx.set_source(radial(ctx, BX + 8, BY + 52, 0, BX + 8, BY + 52, 70,
                          [(0, alpha("#a9a7b6", 0.45)), (1, alpha("#a9a7b6", 0))]))
    ctx.fill()
    ctx.restore()
    for side in (-1, 1):
        ellipse(ctx, BX + side * 24, BY - 3, 17, 21, angle=side * -0.55)
        fill_stroke(ctx, radial(ctx, BX + side * 22, BY - 8, 1, BX + side * 24, BY - 3, 22,
                                [(0, "#48454e"), (1, black)]))
    blush(ctx, BX, BY + 20, 44, a=0.35)
    # nose and mouth
    ctx.move_to(BX - 9, BY + 14)
    ctx.curve_to(BX - 9, BY + 9, BX + 9, BY + 9, BX + 9, BY + 14)
    ctx.curve_to(BX + 6, BY + 21, BX - 6, BY + 21, BX - 9, BY + 14)
    ctx.close_path()
    fill_stroke(ctx, black)
    gloss_spot(ctx, BX - 2, BY + 12, 3.5, 1.8, 0.6)
    for s in (-1, 1):
        ctx.move_to(BX, BY + 20)
        ctx.curve_to(BX + s * 2, BY + 29, BX + s * 10, BY + 29, BX + s * 12, BY + 24)
        fill_stroke(ctx, None, black, 3.0)
    parts.insert(0, ("body", cv.image(), "", 1))
    return parts, black


def dog_parts(base):
    ol = outline_of(base)
    ear = "#9b5a26"
    parts = []
    cv, ctx = new()
    body_ball(ctx, base)
    # muzzle
    ellipse(ctx, BX, BY + 22, 33, 23)
    fill_stroke(ctx, radial(ctx, BX - 6, BY + 14, 2, BX, BY + 22, 34, [(0, "#fff7e6"), (1, "#f6dfb4")]))
    # a patch over one eye
    ctx.save()
    ellipse(ctx, BX, BY, BR - 1.5, BR - 1.5)
    ctx.clip()
    ellipse(ctx, BX + 25, BY - 12, 19, 17, angle=0.4)
    fill_stroke(ctx, alpha(darken(base, 0.28), 0.8))
    ctx.restore()
    blush(ctx, BX, BY + 12, 47, a=0.4)
    # nose
    ctx.move_to(BX - 12, BY + 8)
    ctx.curve_to(BX - 12, BY + 1, BX + 12, BY + 1, BX + 12, BY + 8)
    ctx.curve_to(BX + 10, BY + 17, BX - 10, BY + 17, BX - 12, BY + 8)
    ctx.close_path()
    fill_stroke(ctx, radial(ctx, BX - 3, BY + 5, 0, BX, BY + 9, 13, [(0, "#5a4a48"), (1, "#231815")]))
    gloss_spot(ctx, BX - 4, BY + 5, 4.5, 2.2, 0.7)
    # mouth and tongue
    ctx.move_to(BX, BY + 16)
    ctx.line_to(BX, BY + 22)
    fill_stroke(ctx, None, ol, 2.8)
    ellipse(ctx, BX + 1, BY + 34, 7.5, 8.5)
    fill_stroke(ctx, linear(ctx, 0, BY + 27, 0, BY + 42, [(0, "#ff8aa0"), (1, "#e8506e")]), ol, 2.6)
    for s in (-1, 1):
        ctx.move_to(BX, BY + 22)
        ctx.curve_to(BX + s * 3, BY + 30, BX + s * 14, BY + 31, BX + s * 17, BY + 23)
        fill_stroke(ctx, None, ol, 3.0)
    parts.append(("body", cv.image(), "", 1))
    for side in (-1, 1):
        cv, ctx = new()
        x0 = BX + side * 44
        ctx.move_to(x0 - side * 8, BY - 58)
        ctx.curve_to(x0 + side * 22, BY - 66, x0 + side * 36, BY - 30, x0 + side * 28, BY + 8)
        ctx.curve_to(x0 + side * 24, BY + 26, x0 + side * 6, BY + 24, x0 + side * 2, BY + 6)
        ctx.curve_to(x0 - side * 2, BY - 12, x0 - side * 14, BY - 34, x0 - side * 8, BY - 58)
        ctx.close_path()
        fill_stroke(ctx, linear(ctx, x0 - 20, BY - 60, x0 + 20, BY + 20,
                                [(0, lighten(ear, 0.25)), (1, darken(ear, 0.15))]), outline_of(ear), OUT_W)
        gloss_spot(ctx, x0 + side * 8, BY - 42, 6, 11, 0.35, angle=side * -0.3)
        parts.append(("ear_l" if side < 0 else "ear_r", cv.image(), "body", 3))
    return parts, base


def squirrel_parts(base):
    ol = outline_of(base)
    cream = "#fff0d2"
    parts = []
    # the bushy tail curls up behind the right side of the body
    cv, ctx = new()
    tx, ty = BX + 52, BY - 4
    ctx.move_to(tx - 14, ty + 58)
    ctx.curve_to(tx + 30, ty + 60, tx + 44, ty + 20, tx + 34, ty - 20)
    ctx.curve_to(tx + 28, ty - 56, tx - 6, ty - 78, tx - 26, ty - 64)
    ctx.curve_to(tx - 40, ty - 54, tx - 34, ty - 34, tx - 20, ty - 36)
    ctx.curve_to(tx - 4, ty - 40, tx + 4, ty - 22, tx - 2, ty)
    ctx.curve_to(tx - 8, ty + 22, tx - 26, ty + 40, tx - 14, ty + 58)
    ctx.close_path()
    tail = darken(base, 0.12)
    fill_stroke(ctx, radial(ctx, tx + 8, ty - 30, 4, tx + 10, ty, 70,
                            [(0, lighten(tail, 0.35)), (0.7, tail), (1, darken(tail, 0.2))]), ol, OUT_W)
    ctx.move_to(tx + 18, ty + 30)
    ctx.curve_to(tx + 28, ty + 4, tx + 26, ty - 30, tx + 4, ty - 52)
    fill_stroke(ctx, None, alpha(cream, 0.7), 5.0)
    parts.append(("tail", cv.image(), "body", 0))
    for side in (-1, 1):
        cv, ctx = new()
        x0 = BX + side * 36
        ctx.move_to(x0 - side * 16, BY - 44)
        ctx.curve_to(x0 - side * 12, BY - 66, x0 + side * 2, BY - 90, x0 + side * 6, BY - 92)
        ctx.curve_to(x0 + side * 16, BY - 80, x0 + side * 20, BY - 60, x0 + side * 16, BY - 42)
        ctx.close_path()
        fill_stroke(ctx, linear(ctx, 0, BY - 92, 0, BY - 42, [(0, darken(base, 0.05)), (1, base)]), ol, OUT_W)
        ctx.move_to(x0 - side * 6, BY - 50)
        ctx.curve_to(x0 - side * 4, BY - 64, x0 + side * 2, BY - 76, x0 + side * 4, BY - 78)
        ctx.curve_to(x0 + side * 10, BY - 68, x0 + side * 10, BY - 58, x0 + side * 8, BY - 48)
        ctx.close_path()
        fill_stroke(ctx, "#ffc9a6")
        parts.append(("ear_l" if side < 0 else "ear_r", cv.image(), "body", 0))
    cv, ctx = new()
    body_ball(ctx, base)
    ctx.save()
    ellipse(ctx, BX, BY, BR - 1.5, BR - 1.5)
    ctx.clip()
    # cream face and belly
    ellipse(ctx, BX, BY + 30, 44, 40)
    fill_stroke(ctx, radial(ctx, BX - 8, BY + 18, 3, BX, BY + 30, 46, [(0, "#fffaf0"), (1, cream)]))
    for s in (-1, 1):
        ellipse(ctx, BX + s * 22, BY - 4, 17, 15)
        fill_stroke(ctx, cream)
    ctx.restore()
    blush(ctx, BX, BY + 12, 44, a=0.45)
    ellipse(ctx, BX, BY + 12, 7, 5)
    fill_stroke(ctx, "#5a2e1a")
    gloss_spot(ctx, BX - 2, BY + 10, 3, 1.6, 0.7)
    for s in (-1, 1):
        ctx.move_to(BX, BY + 18)
        ctx.curve_to(BX + s * 2, BY + 25, BX + s * 9, BY + 25, BX + s * 11, BY + 20)
        fill_stroke(ctx, None, ol, 2.8)
    # two buck teeth
    ctx.rectangle(BX - 6, BY + 22, 12, 9)
    fill_stroke(ctx, "#ffffff", ol, 2.2)
    ctx.move_to(BX, BY + 22)
    ctx.line_to(BX, BY + 31)
    fill_stroke(ctx, None, ol, 1.8)
    parts.insert(0, ("body", cv.image(), "", 1))
    return parts, cream


def penguin_parts(base):
    ol = outline_of(base)
    parts = []
    for side in (-1, 1):
        cv, ctx = new()
        fx, fy = BX + side * 60, BY + 12
        ellipse(ctx, fx, fy, 13, 27, angle=side * -0.5)
        fill_stroke(ctx, linear(ctx, 0, fy - 27, 0, fy + 27, [(0, lighten(base, 0.1)), (1, darken(base, 0.25))]),
                    ol, OUT_W)
        parts.append(("flipper_l" if side < 0 else "flipper_r", cv.image(), "body", 0))
    cv, ctx = new()
    # orange feet peep out below the body
    for s in (-1, 1):
        ellipse(ctx, BX + s * 22, BY + 62, 16, 8)
        fill_stroke(ctx, linear(ctx, 0, BY + 55, 0, BY + 70, [(0, "#ffc04a"), (1, "#f08a1a")]), ol, 3.0)
    body_ball(ctx, base)
    ctx.save()
    ellipse(ctx, BX, BY, BR - 1.5, BR - 1.5)
    ctx.clip()
    # a white heart-shaped face mask running into the belly
    ctx.move_to(BX, BY - 30)
    ctx.curve_to(BX - 24, BY - 58, BX - 64, BY - 36, BX - 50, BY + 4)
    ctx.curve_to(BX - 44, BY + 36, BX - 30, BY + 70, BX, BY + 72)
    ctx.curve_to(BX + 30, BY + 70, BX + 44, BY + 36, BX + 50, BY + 4)
    ctx.curve_to(BX + 64, BY - 36, BX + 24, BY - 58, BX, BY - 30)
    ctx.close_path()
    fill_stroke(ctx, radial(ctx, BX - 10, BY - 6, 4, BX, BY + 10, 70, [(0, "#ffffff"), (0.8, "#eef2fa"),
                                                                       (1, "#c9d3ea")]))
    ctx.restore()
    blush(ctx, BX, BY + 14, 38, a=0.5)
    # beak
    ctx.move_to(BX - 13, BY + 8)
    ctx.curve_to(BX - 8, BY + 2, BX + 8, BY + 2, BX + 13, BY + 8)
    ctx.curve_to(BX + 8, BY + 22, BX - 8, BY + 22, BX - 13, BY + 8)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, BY + 2, 0, BY + 22, [(0, "#ffd25a"), (1, "#f48a1c")]), INK, 2.8)
    ctx.move_to(BX - 10, BY + 11)
    ctx.curve_to(BX - 4, BY + 13, BX + 4, BY + 13, BX + 10, BY + 11)
    fill_stroke(ctx, None, alpha(INK, 0.7), 1.6)
    gloss_spot(ctx, BX - 4, BY + 6, 4, 1.8, 0.7)
    parts.insert(0, ("body", cv.image(), "", 1))
    return parts, "#ffffff"


def frog_parts(base):
    ol = outline_of(base)
    parts = []
    cv, ctx = new()
    # eye domes on top of the head belong to the body silhouette
    for s in (-1, 1):
        soft_ball(ctx, BX + s * 30, BY - 50, 24, 22, base, ol, OUT_W, light=0.45, shade=0.25, gloss=0.0)
    body_ball(ctx, base, squash=0.94)
    # redraw the domes' inner part so no outline crosses them
    for s in (-1, 1):
        ellipse(ctx, BX + s * 30, BY - 48, 21.5, 19.5)
        fill_stroke(ctx, radial(ctx, BX + s * 30 - 6, BY - 56, 1, BX + s * 30, BY - 48, 24,
                                [(0, lighten(base, 0.42)), (1, lighten(base, 0.08))]))
    ctx.save()
    ellipse(ctx, BX, BY, BR - 1.5, BR * 0.94 - 1.5)
    ctx.clip()
    ellipse(ctx, BX, BY + 44, 46, 28)
    fill_stroke(ctx, alpha("#e8f7b0", 0.9))
    ctx.restore()
    # spots
    for (dx, dy, r) in ((-44, 4, 5), (-36, 20, 3.5), (46, -2, 4.5), (40, 16, 3)):
        ellipse(ctx, BX + dx, BY + dy, r, r * 0.85)
        fill_stroke(ctx, alpha(darken(base, 0.25), 0.7))
    blush(ctx, BX, BY + 6, 42, a=0.45)
    # a wide grin
    ctx.move_to(BX - 34, BY + 8)
    ctx.curve_to(BX - 18, BY + 34, BX + 18, BY + 34, BX + 34, BY + 8)
    ctx.curve_to(BX + 18, BY + 22, BX - 18, BY + 22, BX - 34, BY + 8)
    ctx.close_path()
    fill_stroke(ctx, "#b8324a", ol, 3.0)
    ellipse(ctx, BX + 4, BY + 25, 9, 3.5)
    fill_stroke(ctx, "#ff8aa0")
    for s in (-1, 1):
        ellipse(ctx, BX + s * 5, BY - 8, 2, 1.5)
        fill_stroke(ctx, alpha(ol, 0.8))
    parts.insert(0, ("body", cv.image(), "", 1))
    return parts, lighten(base, 0.15)


EYES = {
    "pig": dict(spread=23, y=-10),
    "panda": dict(spread=24, y=-4),
    "dog": dict(spread=24, y=-12),
    "squirrel": dict(spread=22, y=-6),
    "penguin": dict(spread=20, y=-14),
    "frog": dict(spread=30, y=-48),
}
PART_FUNCS = {"pig": pig_parts, "panda": panda_parts, "dog": dog_parts, "squirrel": squirrel_parts,
              "penguin": penguin_parts, "frog": frog_parts}


def draw_eyes(key, base, kind):
    """kind: open, blink, happy, sad."""
    cv, ctx = new()
    e = EYES[key]
    pos = eye_positions(e["spread"], e["y"])
    rx, ry = (7.5, 9.5) if key == "panda" else (8.5, 11.0)
    if key == "frog":
        rx, ry = 10.0, 11.0
    skin = {"panda": "#2c2a30", "penguin": "#ffffff", "squirrel": "#fff0d2"}.get(key, base)
    if key == "frog":
        skin = lighten(base, 0.3)
    if key == "dog":
        skin = None
    line = "#f4f2f8" if key == "panda" else INK
    if kind == "open":
        open_eyes(ctx, pos, rx, ry)
    elif kind == "sad":
        open_eyes(ctx, pos, rx, ry, look=(0, 2))
        for i, (x, y) in enumerate(pos):
            s = -1 if i == 0 else 1
            ctx.move_to(x - s * 11, y - ry - 10)
            ctx.line_to(x + s * 6, y - ry - 4)
            fill_stroke(ctx, None, line, 3.2)
    else:
        if key == "dog":
            # one eye sits on the dark patch: cover each eye with its own fur colour
            for i, (x, y) in enumerate(pos):
                sk = mix(darken(base, 0.28), base, 0.2) if i == 1 else base
                lid_eyes(ctx, [(x, y)], sk, line, happy=(kind == "happy"), rx=rx, ry=ry)
        else:
            lid_eyes(ctx, pos, skin, line, happy=(kind == "happy"), rx=rx, ry=ry)
    return cv.image()


# ---------------------------------------------------------------------------------------------
# Armatures

def pet_armature(index):
    key, name, base = PETS[index]
    parts, _ = PART_FUNCS[key](base)
    arm = Armature(name, CONTENT)
    body = [p for p in parts if p[0] == "body"][0]
    arm.add_part("body", "%s_body.png" % key, body[1], "", body[3])
    for bone, img, parent, z in parts:
        if bone != "body":
            arm.add_part(bone, "%s_%s.png" % (key, bone), img, parent, z)
    arm.add_part("eyes", "%s_eyes.png" % key, draw_eyes(key, base, "open"), "body", 5)
    arm.add_part("blink", "%s_blink.png" % key, draw_eyes(key, base, "blink"), "body", 6, opacity=0)
    arm.add_part("happy", "%s_happy.png" % key, draw_eyes(key, base, "happy"), "body", 7, opacity=0)
    bones = [b["name"] for b in arm.bones]

    # normal: a slow breath, one blink, a small ear or tail wag; lengths differ per animal so
    # a board full of pets never blinks in step.
    d = 3.0 + 0.37 * index
    tb = d * (0.55 + 0.06 * index)
    keys = {
        "body": [{"t": 0, "scaleX": 1, "scaleY": 1, "y": 0},
                 {"t": d * 0.25, "scaleX": 1.03, "scaleY": 0.97, "y": -3},
                 {"t": d * 0.5, "scaleX": 1, "scaleY": 1, "y": 0},
                 {"t": d * 0.75, "scaleX": 1.03, "scaleY": 0.97, "y": -3},
                 {"t": d, "scaleX": 1, "scaleY": 1, "y": 0}],
        "eyes": [{"t": 0, "opacity": 255}, {"t": tb, "opacity": 255}, {"t": tb + 0.05, "opacity": 0},
                 {"t": tb + 0.17, "opacity": 0}, {"t": tb + 0.22, "opacity": 255}, {"t": d, "opacity": 255}],
        "blink": [{"t": 0, "opacity": 0}, {"t": tb, "opacity": 0}, {"t": tb + 0.05, "opacity": 255},
                  {"t": tb + 0.17, "opacity": 255}, {"t": tb + 0.22, "opacity": 0}, {"t": d, "opacity": 0}],
    }
    for side, sgn in (("ear_l", -1), ("ear_r", 1)):
        if side in bones:
            keys[side] = [{"t": 0, "rotation": 0}, {"t": tb - 0.3, "rotation": 0},
                          {"t": tb - 0.15, "rotation": sgn * 7}, {"t": tb, "rotation": 0},
                          {"t": tb + 0.15, "rotation": sgn * 5}, {"t": tb + 0.3, "rotation": 0},
                          {"t": d, "rotation": 0}]
    if "tail" in bones:
        keys["tail"] = [{"t": 0, "rotation": 0}, {"t": d * 0.25, "rotation": 6}, {"t": d * 0.5, "rotation": 0},
                        {"t": d * 0.75, "rotation": -4}, {"t": d, "rotation": 0}]
    if "flipper_l" in bones:
        for side, sgn in (("flipper_l", -1), ("flipper_r", 1)):
            keys[side] = [{"t": 0, "rotation": 0}, {"t": d * 0.5, "rotation": sgn * 6}, {"t": d, "rotation": 0}]
    arm.movement("normal", d, True, keys)

    # selected: happy eyes and a springy little hop (the game also pops the scale up)
    s = 0.6
    keys = {
        "body": [{"t": 0, "y": 0, "scaleX": 1.06, "scaleY": 0.94},
                 {"t": s * 0.2, "y": 10, "scaleX": 0.97, "scaleY": 1.04},
                 {"t": s * 0.5, "y": 16, "scaleX": 1, "scaleY": 1},
                 {"t": s * 0.8, "y": 10, "scaleX": 0.98, "scaleY": 1.03},
                 {"t": s, "y": 0, "scaleX": 1.06, "scaleY": 0.94}],
        "eyes": [{"t": 0, "opacity": 0}, {"t": s, "opacity": 0}],
        "blink": [{"t": 0, "opacity": 0}, {"t": s, "opacity": 0}],
        "happy": [{"t": 0, "opacity": 255}, {"t": s, "opacity": 255}],
    }
    for side, sgn in (("ear_l", -1), ("ear_r", 1)):
        if side in bones:
            keys[side] = [{"t": 0, "rotation": sgn * 8}, {"t": s * 0.5, "rotation": -sgn * 4},
                          {"t": s, "rotation": sgn * 8}]
    if "tail" in bones:
        keys["tail"] = [{"t": 0, "rotation": -6}, {"t": s * 0.5, "rotation": 10}, {"t": s, "rotation": -6}]
    if "flipper_l" in bones:
        for side, sgn in (("flipper_l", -1), ("flipper_r", 1)):
            keys[side] = [{"t": 0, "rotation": 0}, {"t": s * 0.5, "rotation": sgn * 30}, {"t": s, "rotation": 0}]
    arm.movement("selected", s, True, keys)

    # preselected: wide awake, eyes up, a gentle sway (the game pulses the scale)
    p = 0.8
    keys = {
        "body": [{"t": 0, "rotation": -4}, {"t": p * 0.5, "rotation": 4}, {"t": p, "rotation": -4}],
        "eyes": [{"t": 0, "opacity": 255, "y": 3, "scaleX": 1.08, "scaleY": 1.08},
                 {"t": p, "opacity": 255, "y": 3, "scaleX": 1.08, "scaleY": 1.08}],
        "blink": [{"t": 0, "opacity": 0}, {"t": p, "opacity": 0}],
        "happy": [{"t": 0, "opacity": 0}, {"t": p, "opacity": 0}],
    }
    for side, sgn in (("ear_l", -1), ("ear_r", 1)):
        if side in bones:
            keys[side] = [{"t": 0, "rotation": sgn * 5}, {"t": p * 0.5, "rotation": 0}, {"t": p, "rotation": sgn * 5}]
    if "tail" in bones:
        keys["tail"] = [{"t": 0, "rotation": 4}, {"t": p * 0.5, "rotation": -4}, {"t": p, "rotation": 4}]
    if "flipper_l" in bones:
        for side, sgn in (("flipper_l", -1), ("flipper_r", 1)):
            keys[side] = [{"t": 0, "rotation": sgn * 10}, {"t": p * 0.5, "rotation": 0},
                          {"t": p, "rotation": sgn * 10}]
    arm.movement("preselected", p, True, keys)
    return arm


def bomb_armature():
    arm = Armature("BombAnim", CONTENT)
    base = "#3a3f5c"
    cv, ctx = new()
    # fuse cap
    ctx.save()
    ctx.translate(BX + 34, BY - 48)
    ctx.rotate(0.75)
    ctx.rectangle(-14, -12, 28, 22)
    fill_stroke(ctx, linear(ctx, -14, 0, 14, 0, [(0, "#c7ccd8"), (0.5, "#8d93a6"), (1, "#5d6377")]), INK, 3.2)
    ctx.restore()
    soft_ball(ctx, BX - 2, BY + 4, 60, 60, base, INK, OUT_W, light=0.5, shade=0.35, gloss=0.75)
    # brave little face
    for s in (-1, 1):
        ellipse(ctx, BX - 2 + s * 20, BY + 6, 8, 10.5)
        fill_stroke(ctx, "#ffffff")
        ellipse(ctx, BX - 2 + s * 20 + 1, BY + 8, 5, 7)
        fill_stroke(ctx, "#1c1c28")
        ellipse(ctx, BX - 2 + s * 20 - 1, BY + 5, 2, 2.4)
        fill_stroke(ctx, "#ffffff")
        ctx.move_to(BX - 2 + s * 29, BY - 10)
        ctx.line_to(BX - 2 + s * 12, BY - 6)
        fill_stroke(ctx, None, "#1c1c28", 3.4)
    blush(ctx, BX - 2, BY + 22, 34, a=0.5)
    ctx.move_to(BX - 10, BY + 28)
    ctx.curve_to(BX - 6, BY + 34, BX + 2, BY + 34, BX + 6, BY + 28)
    fill_stroke(ctx, None, "#f0f0f6", 2.8)
    # the fuse rope
    ctx.move_to(BX + 42, BY - 56)
    ctx.curve_to(BX + 50, BY - 70, BX + 60, BY - 66, BX + 58, BY - 80)
    fill_stroke(ctx, None, INK, 7)
    ctx.move_to(BX + 42, BY - 56)
    ctx.curve_to(BX + 50, BY - 70, BX + 60, BY - 66, BX + 58, BY - 80)
    fill_stroke(ctx, None, "#d9b27a", 4)
    arm.add_part("body", "bomb_body.png", cv.image(), "", 1)
    cv, ctx = new()
    sx, sy = BX + 58, BY - 82
    star_path(ctx, sx, sy, 17, 7, 8, round_=0.2)
    fill_stroke(ctx, radial(ctx, sx, sy, 0, sx, sy, 17, [(0, "#ffffff"), (0.35, "#fff27a"), (1, "#ff8a1a")]))
    ellipse(ctx, sx, sy, 5, 5)
    fill_stroke(ctx, "#ffffff")
    arm.add_part("spark", "bomb_spark.png", cv.image(), "body", 3)
    d = 0.9
    arm.movement("normal", d, True, {
        "spark": [{"t": 0, "scaleX": 0.8, "scaleY": 0.8, "rotation": 0, "opacity": 255},
                  {"t": d * 0.25, "scaleX": 1.2, "scaleY": 1.2, "rotation": 25, "opacity": 230},
                  {"t": d * 0.5, "scaleX": 0.9, "scaleY": 0.9, "rotation": 45, "opacity": 255},
                  {"t": d * 0.75, "scaleX": 1.25, "scaleY": 1.25, "rotation": 70, "opacity": 220},
                  {"t": d, "scaleX": 0.8, "scaleY": 0.8, "rotation": 90, "opacity": 255}],
        "body": [{"t": 0, "scaleX": 1, "scaleY": 1}, {"t": d * 0.5, "scaleX": 1.02, "scaleY": 0.98},
                 {"t": d, "scaleX": 1, "scaleY": 1}],
    })
    s = 0.4
    arm.movement("selected", s, True, {
        "body": [{"t": 0, "rotation": -7}, {"t": s * 0.5, "rotation": 7}, {"t": s, "rotation": -7}],
        "spark": [{"t": 0, "scaleX": 1.2, "scaleY": 1.2, "rotation": 0},
                  {"t": s * 0.5, "scaleX": 1.5, "scaleY": 1.5, "rotation": 45},
                  {"t": s, "scaleX": 1.2, "scaleY": 1.2, "rotation": 90}],
    })
    p = 0.5
    arm.movement("preselected", p, True, {
        "body": [{"t": 0, "rotation": -3}, {"t": p * 0.5, "rotation": 3}, {"t": p, "rotation": -3}],
        "spark": [{"t": 0, "scaleX": 1, "scaleY": 1, "rotation": 0},
                  {"t": p * 0.5, "scaleX": 1.35, "scaleY": 1.35, "rotation": 45},
                  {"t": p, "scaleX": 1, "scaleY": 1, "rotation": 90}],
    })
    return arm


def color_armature():
    arm = Armature("ColorAnim", CONTENT)
    cx, cy, r = BX, BY - 4, 62
    cv, ctx = new()
    colors = [p[2] for p in PETS]
    colors[1] = "#b68cff"  # the panda's white would vanish in the swirl: a lilac slice instead
    n = len(colors)
    for i, c in enumerate(colors):
        a0 = -math.pi / 2 + i * 2 * math.pi / n
        a1 = a0 + 2 * math.pi / n
        ctx.move_to(cx, cy)
        # curved slices make a swirl
        ctx.curve_to(cx + r * 0.45 * math.cos(a0 + 0.9), cy + r * 0.45 * math.sin(a0 + 0.9),
                     cx + r * 0.8 * math.cos(a0 + 0.3), cy + r * 0.8 * math.sin(a0 + 0.3),
                     cx + r * math.cos(a0), cy + r * math.sin(a0))
        ctx.arc(cx, cy, r, a0, a1)
        ctx.curve_to(cx + r * 0.8 * math.cos(a1 + 0.3), cy + r * 0.8 * math.sin(a1 + 0.3),
                     cx + r * 0.45 * math.cos(a1 + 0.9), cy + r * 0.45 * math.sin(a1 + 0.9), cx, cy)
        ctx.close_path()
        fill_stroke(ctx, radial(ctx, cx, cy, 0, cx, cy, r, [(0, lighten(c, 0.45)), (0.7, c), (1, darken(c, 0.15))]))
    ellipse(ctx, cx, cy, r, r)
    fill_stroke(ctx, None, INK, OUT_W)
    arm.add_part("swirl", "color_swirl.png", cv.image(), "", 1)
    cv, ctx = new()
    ctx.save()
    ellipse(ctx, cx, cy, r - 2, r - 2)
    ctx.clip()
    ellipse(ctx, cx, cy, r, r)
    ctx.set_source(radial(ctx, cx - r * 0.35, cy - r * 0.45, r * 0.05, cx, cy, r * 1.1,
                          [(0, (1, 1, 1, 0.5)), (0.5, (1, 1, 1, 0.0)), (0.85, (0, 0, 0, 0.0)), (1, (0, 0, 0, 0.3))]))
    ctx.fill()
    ctx.restore()
    gloss_spot(ctx, cx - r * 0.38, cy - r * 0.5, r * 0.3, r * 0.18, 0.8, angle=-0.5)
    arm.add_part("shine", "color_shine.png", cv.image(), "", 2)
    cv, ctx = new()
    star_path(ctx, cx, cy + 2, 27, 12.5, 5, round_=0.35)
    fill_stroke(ctx, radial(ctx, cx - 5, cy - 6, 1, cx, cy, 28, [(0, "#ffffff"), (0.6, "#fff6b0"), (1, "#ffd23a")]),
                INK, 3.2)
    for s in (-1, 1):
        ellipse(ctx, cx + s * 7, cy, 2.6, 3.6)
        fill_stroke(ctx, INK)
    smile(ctx, cx, cy + 8, 5, INK, 2.4)
    arm.add_part("star", "color_star.png", cv.image(), "", 3)
    d = 4.0
    arm.movement("normal", d, True, {
        "swirl": [{"t": 0, "rotation": 0}, {"t": d, "rotation": 360}],
        "star": [{"t": 0, "scaleX": 1, "scaleY": 1}, {"t": d * 0.25, "scaleX": 1.08, "scaleY": 1.08},
                 {"t": d * 0.5, "scaleX": 1, "scaleY": 1}, {"t": d * 0.75, "scaleX": 1.08, "scaleY": 1.08},
                 {"t": d, "scaleX": 1, "scaleY": 1}],
    })
    s = 1.0
    arm.movement("selected", s, True, {
        "swirl": [{"t": 0, "rotation": 0}, {"t": s, "rotation": 360}],
        "star": [{"t": 0, "rotation": -10, "scaleX": 1.1, "scaleY": 1.1},
                 {"t": s * 0.5, "rotation": 10, "scaleX": 1.2, "scaleY": 1.2},
                 {"t": s, "rotation": -10, "scaleX": 1.1, "scaleY": 1.1}],
    })
    p = 2.0
    arm.movement("preselected", p, True, {
        "swirl": [{"t": 0, "rotation": 0}, {"t": p, "rotation": 360}],
        "star": [{"t": 0, "scaleX": 1, "scaleY": 1}, {"t": p * 0.5, "scaleX": 1.15, "scaleY": 1.15},
                 {"t": p, "scaleX": 1, "scaleY": 1}],
    })
    return arm


def line_armature():
    """A chain link: a glowing band 200 x 56 points, scaled along x by the game."""
    from .canvas import Canvas as Cv, rounded_rect
    arm = Armature("LineAnim", [200, 56])
    cv = Cv(CANVAS, CANVAS)
    ctx = cv.ctx
    x0, w, h = C - 50, 100, 22
    y0 = C - h / 2
    rounded_rect(ctx, x0, y0 - 3, w, h + 6, (h + 6) / 2)
    ctx.set_source(linear(ctx, 0, y0 - 3, 0, y0 + h + 3, [(0, (1, 0.95, 0.6, 0.0)), (0.5, (1, 0.9, 0.4, 0.55)),
                                                          (1, (1, 0.95, 0.6, 0.0))]))
    ctx.fill()
    rounded_rect(ctx, x0 + 2, y0 + 3, w - 4, h - 6, (h - 6) / 2)
    fill_stroke(ctx, linear(ctx, 0, y0 + 3, 0, y0 + h - 3, [(0, "#fffbe0"), (0.5, "#ffe066"), (1, "#ffb52e")]),
                "#c4701a", 2.4)
    rounded_rect(ctx, x0 + 5, y0 + 5, w - 10, 4, 2)
    fill_stroke(ctx, (1, 1, 1, 0.8))
    arm.add_part("line", "chain_line.png", cv.image(), "", 1)
    d = 0.8
    arm.movement("normal", d, True, {
        "line": [{"t": 0, "opacity": 255, "scaleY": 1}, {"t": d * 0.5, "opacity": 200, "scaleY": 0.85},
                 {"t": d, "opacity": 255, "scaleY": 1}]})
    arm.movement("selected", d, True, {
        "line": [{"t": 0, "opacity": 255, "scaleY": 1.1}, {"t": d * 0.5, "opacity": 255, "scaleY": 1.25},
                 {"t": d, "opacity": 255, "scaleY": 1.1}]})
    return arm


def focus_armature():
    """The ring over a selected pet: a soft halo and a turning ring of sparkles."""
    arm = Armature("FocusAnim", [240, 240])
    cv, ctx = new()
    r = 58
    ctx.arc(C, C, r + 3, 0, 2 * math.pi)
    ctx.set_source(radial(ctx, C, C, r - 10, C, C, r + 12, [(0, (1, 1, 0.7, 0)), (0.5, (1, 0.95, 0.5, 0.6)),
                                                            (1, (1, 0.9, 0.4, 0))]))
    ctx.set_line_width(22)
    ctx.stroke()
    arm.add_part("glow", "focus_glow.png", cv.image(), "", 1)
    cv, ctx = new()
    ctx.arc(C, C, r, 0, 2 * math.pi)
    fill_stroke(ctx, None, "#c4701a", 8.5)
    ctx.arc(C, C, r, 0, 2 * math.pi)
    fill_stroke(ctx, None, "#fff3a0", 4.5)
    for i in range(8):
        a = i * math.pi / 4
        x, y = C + r * math.cos(a), C + r * math.sin(a)
        big = i % 2 == 0
        star_path(ctx, x, y, 9 if big else 6, 3.6 if big else 2.6, 4, rot=a, round_=0.2)
        fill_stroke(ctx, "#ffffff" if big else "#fff27a", "#c4701a", 2.0)
    arm.add_part("ring", "focus_ring.png", cv.image(), "", 2)
    d = 3.0
    arm.movement("normal", d, True, {
        "ring": [{"t": 0, "rotation": 0}, {"t": d, "rotation": 360}],
        "glow": [{"t": 0, "opacity": 180}, {"t": d * 0.5, "opacity": 255}, {"t": d, "opacity": 180}]})
    s = 0.5
    arm.movement("selected", s, True, {
        "ring": [{"t": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
                 {"t": s * 0.5, "rotation": 30, "scaleX": 1.08, "scaleY": 1.08},
                 {"t": s, "rotation": 60, "scaleX": 1, "scaleY": 1}],
        "glow": [{"t": 0, "opacity": 255, "scaleX": 1, "scaleY": 1},
                 {"t": s * 0.5, "opacity": 200, "scaleX": 1.1, "scaleY": 1.1},
                 {"t": s, "opacity": 255, "scaleX": 1, "scaleY": 1}]})
    return arm


def all_armatures():
    return [pet_armature(i) for i in range(len(PETS))] + [bomb_armature(), color_armature(), line_armature(),
                                                           focus_armature()]


# ---------------------------------------------------------------------------------------------
# Still pictures of pets used by the popups

def pet_still(key, eyes="open", extra=None):
    """Composite of a pet's parts in its rest pose on the full canvas (RGBA)."""
    from .canvas import composite
    import numpy as np
    idx = [p[0] for p in PETS].index(key)
    base = PETS[idx][2]
    parts, _ = PART_FUNCS[key](base)
    layers = sorted(parts, key=lambda p: p[3])
    out = np.zeros((CANVAS, CANVAS, 4), dtype=np.uint8)
    for _, img, _, _ in layers:
        composite(out, img, 0, 0)
    composite(out, draw_eyes(key, base, eyes), 0, 0)
    if extra is not None:
        composite(out, extra, 0, 0)
    return out


def tear():
    cv, ctx = new()
    x, y = BX - 30, BY + 10
    ctx.move_to(x, y - 10)
    ctx.curve_to(x + 8, y, x + 8, y + 10, x, y + 10)
    ctx.curve_to(x - 8, y + 10, x - 8, y, x, y - 10)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, y - 10, 0, y + 10, [(0, "#e8f8ff"), (1, "#5ec8ff")]), "#2a7fd0", 2.0)
    return cv.image()
