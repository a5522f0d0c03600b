"""The level map pictures, the menu background and the loading screen's decoration sheets.

The level map stacks ten pictures: "map_1.jpg" … "map_6.jpg", then "map_1.jpg" … "map_4.jpg"
again. One winding path runs through all of them: its horizontal position is a sum of sines
whose period is the height of the six distinct pictures, so picture 6 flows into picture 1 and
the path never breaks at a seam. Decorations stay clear of the path and of the picture edges.
"""
import math
import os

import numpy as np
from PIL import Image

from . import icons
from .canvas import (INK, Canvas, alpha, darken, ellipse, fill_stroke, gloss_spot, lighten, linear, radial,
                     rounded_rect, save_png, star_path, surface_from_image)

MAP_W, MAP_H = 768, 1024          # pixels of one map picture (1536 x 2048 points)
CYCLE = 6                         # distinct pictures
PERIOD = CYCLE * MAP_H            # the path repeats after six pictures
PICTURES = [i % 6 + 1 for i in range(10)]
PATH_HALF_WIDTH = 40              # pixels


def path_x(y):
    """Path centre (pixels from the picture's centre line) at height y (pixels from the bottom)."""
    a = 2 * math.pi * y / PERIOD
    return 230 * math.sin(8 * a + 1.26) + 45 * math.sin(3 * a + 2.44)


def level_nodes(count=100):
    """Node centres in map points (x from the centre, y from the bottom), evenly along the path."""
    total = len(PICTURES) * MAP_H
    ys = np.linspace(0, total, 20001)
    xs = np.array([path_x(y) for y in ys])
    seg = np.hypot(np.diff(xs), np.diff(ys))
    s = np.concatenate([[0], np.cumsum(seg)])
    start = np.interp(230, ys, s)
    end = np.interp(total - 330, ys, s)
    nodes = []
    for i in range(count):
        si = start + (end - start) * i / (count - 1)
        y = float(np.interp(si, s, ys))
        x = path_x(y)
        nodes.append((round(x * 2), round(y * 2)))
    return nodes


# ---------------------------------------------------------------------------------------------
# Decorations (pixels)

def tree(ctx, x, y, s, hue="#5cbf3a"):
    ctx.move_to(x - s * 0.12, y)
    ctx.curve_to(x - s * 0.1, y - s * 0.3, x - s * 0.08, y - s * 0.5, x - s * 0.06, y - s * 0.6)
    ctx.line_to(x + s * 0.06, y - s * 0.6)
    ctx.curve_to(x + s * 0.08, y - s * 0.5, x + s * 0.1, y - s * 0.3, x + s * 0.12, y)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, x - s * 0.1, 0, x + s * 0.1, 0, [(0, "#b0703a"), (1, "#7a4420")]), INK, 2.6)
    for (dx, dy, r) in ((-0.28, -0.72, 0.3), (0.28, -0.72, 0.3), (0, -0.95, 0.36), (0, -0.7, 0.34)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s, r * s * 0.9)
        fill_stroke(ctx, radial(ctx, x + dx * s - r * s * 0.3, y + dy * s - r * s * 0.4, 0, x + dx * s, y + dy * s,
                                r * s * 1.1, [(0, lighten(hue, 0.35)), (1, darken(hue, 0.22))]), INK, 2.6)
    for (dx, dy, r) in ((-0.28, -0.72, 0.3), (0.28, -0.72, 0.3), (0, -0.95, 0.36), (0, -0.7, 0.34)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s - 2, r * s * 0.9 - 2)
        ctx.set_source(radial(ctx, x + dx * s - r * s * 0.3, y + dy * s - r * s * 0.4, 0, x + dx * s, y + dy * s,
                              r * s * 1.1, [(0, lighten(hue, 0.35)), (1, darken(hue, 0.22))]))
        ctx.fill()
    gloss_spot(ctx, x - s * 0.14, y - s * 1.08, s * 0.12, s * 0.07, 0.45)


def pine(ctx, x, y, s):
    ctx.rectangle(x - s * 0.06, y - s * 0.25, s * 0.12, s * 0.25)
    fill_stroke(ctx, "#8a4b1c", INK, 2.4)
    for k, (w, top) in enumerate(((0.42, 0.55), (0.34, 0.85), (0.25, 1.12))):
        base = y - s * (0.2 + k * 0.28)
        ctx.move_to(x - s * w, base)
        ctx.curve_to(x - s * w * 0.4, base - s * 0.1, x - s * 0.05, y - s * top, x, y - s * top - s * 0.04)
        ctx.curve_to(x + s * 0.05, y - s * top, x + s * w * 0.4, base - s * 0.1, x + s * w, base)
        ctx.curve_to(x + s * w * 0.4, base + s * 0.06, x - s * w * 0.4, base + s * 0.06, x - s * w, base)
        ctx.close_path()
        fill_stroke(ctx, linear(ctx, x - s * w, 0, x + s * w, 0, [(0, "#5fbf6a"), (1, "#2f7a4a")]), INK, 2.4)


def bush(ctx, x, y, s, berries=True, rnd=None):
    for (dx, dy, r) in ((-0.35, -0.25, 0.32), (0.35, -0.25, 0.32), (0, -0.42, 0.38)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s, r * s * 0.85)
        fill_stroke(ctx, radial(ctx, x + dx * s - r * s * 0.3, y + dy * s - r * s * 0.4, 0, x + dx * s, y + dy * s,
                                r * s * 1.1, [(0, "#8fdc5a"), (1, "#3f8a2a")]), INK, 2.4)
    ellipse(ctx, x, y - s * 0.2, s * 0.62, s * 0.22)
    fill_stroke(ctx, "#4f9a32")
    if berries:
        rnd = rnd or np.random.RandomState(int(x * 7 + y))
        for _ in range(5):
            bx = x + rnd.uniform(-0.5, 0.5) * s
            by = y - rnd.uniform(0.15, 0.6) * s
            from .ui import berry
            berry(ctx, bx, by, s * 0.065, "#8e3fc6" if rnd.rand() < 0.6 else "#c2306a")


def flower(ctx, x, y, s, color):
    ctx.move_to(x, y)
    ctx.line_to(x, y - s * 0.6)
    fill_stroke(ctx, None, "#3f8a2a", 2.2)
    for i in range(5):
        a = i * 2 * math.pi / 5
        ellipse(ctx, x + s * 0.2 * math.cos(a), y - s * 0.62 + s * 0.2 * math.sin(a), s * 0.16, s * 0.16)
        fill_stroke(ctx, color, INK, 1.5)
    ellipse(ctx, x, y - s * 0.62, s * 0.12, s * 0.12)
    fill_stroke(ctx, "#ffd23a", INK, 1.5)


def mushroom(ctx, x, y, s):
    rounded_rect(ctx, x - s * 0.14, y - s * 0.45, s * 0.28, s * 0.45, s * 0.1)
    fill_stroke(ctx, "#fff4e0", INK, 2.4)
    ctx.move_to(x - s * 0.5, y - s * 0.42)
    ctx.curve_to(x - s * 0.5, y - s * 0.95, x + s * 0.5, y - s * 0.95, x + s * 0.5, y - s * 0.42)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, y - s * 0.9, 0, y - s * 0.4, [(0, "#ff7a5a"), (1, "#d0362c")]), INK, 2.4)
    for (dx, dy, r) in ((-0.25, -0.6, 0.08), (0.1, -0.75, 0.1), (0.3, -0.55, 0.07)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s, r * s * 0.8)
        fill_stroke(ctx, "#fff4e0")


def rock(ctx, x, y, s):
    ctx.move_to(x - s * 0.5, y)
    ctx.curve_to(x - s * 0.55, y - s * 0.4, x - s * 0.1, y - s * 0.6, x + s * 0.2, y - s * 0.5)
    ctx.curve_to(x + s * 0.5, y - s * 0.4, x + s * 0.6, y - s * 0.1, x + s * 0.5, y)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, y - s * 0.6, 0, y, [(0, "#d8d4cc"), (1, "#8c867c")]), INK, 2.4)
    gloss_spot(ctx, x - s * 0.15, y - s * 0.38, s * 0.14, s * 0.06, 0.5)


def pond(ctx, x, y, rx, ry):
    ellipse(ctx, x, y, rx + 8, ry + 6)
    fill_stroke(ctx, "#c9a66a", INK, 2.4)
    ellipse(ctx, x, y, rx, ry)
    fill_stroke(ctx, radial(ctx, x - rx * 0.3, y - ry * 0.3, 0, x, y, rx, [(0, "#9fe8ff"), (1, "#3a9ad8")]), INK, 2.4)
    for (dx, dy) in ((-0.4, -0.1), (0.3, 0.3)):
        ellipse(ctx, x + dx * rx, y + dy * ry, rx * 0.16, ry * 0.1)
        fill_stroke(ctx, "#5fbf3a", INK, 1.6)
    for k in range(3):
        ellipse(ctx, x + rx * 0.1, y - ry * 0.2, rx * (0.2 + k * 0.15), ry * (0.12 + k * 0.1))
        fill_stroke(ctx, None, alpha("#ffffff", 0.35 - k * 0.1), 1.6)


def grass_tuft(ctx, x, y, s):
    for dx, h in ((-0.2, 0.6), (0, 1.0), (0.2, 0.7)):
        ctx.move_to(x + dx * s - s * 0.08, y)
        ctx.line_to(x + dx * s * 1.6, y - h * s)
        ctx.line_to(x + dx * s + s * 0.08, y)
        ctx.close_path()
        fill_stroke(ctx, "#5fae36")


def cloud(ctx, x, y, s):
    for (dx, dy, r) in ((-0.4, 0, 0.3), (0, -0.15, 0.4), (0.4, 0, 0.3)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s, r * s * 0.8)
        fill_stroke(ctx, "#ffffff", alpha(INK, 0.5), 2.2)
    for (dx, dy, r) in ((-0.4, 0, 0.3), (0, -0.15, 0.4), (0.4, 0, 0.3)):
        ellipse(ctx, x + dx * s, y + dy * s, r * s - 2, r * s * 0.8 - 2)
        fill_stroke(ctx, linear(ctx, 0, y - s * 0.5, 0, y + s * 0.3, [(0, "#ffffff"), (1, "#dceeff")]))


FLOWER_COLORS = ["#ff7aa8", "#ffffff", "#ffd23a", "#b68cff", "#ff8a5a", "#7fd6ff"]


# ---------------------------------------------------------------------------------------------
# Ground texture (numpy), continuous across the seams

def ground(y_bottom, w, h, base=(138, 204, 86)):
    """RGB array of grass for the picture whose bottom edge is at global height y_bottom (px)."""
    ys = y_bottom + h - np.arange(h, dtype=np.float64)[:, None]
    xs = np.arange(w, dtype=np.float64)[None, :]
    a = 2 * np.pi * ys / PERIOD
    v = (np.sin(5 * a + xs * 0.011) * 0.5 + np.sin(11 * a - xs * 0.019 + 1.3) * 0.35 +
         np.sin(17 * a + xs * 0.007 + 2.1) * 0.25)
    img = np.zeros((h, w, 3), dtype=np.float64)
    for i, c in enumerate(base):
        img[..., i] = c + v * (9 if i != 2 else 6)
    rnd = np.random.RandomState(12345 + int(y_bottom))
    img += rnd.normal(0, 3.0, (h, w, 1))
    return np.clip(img, 0, 255).astype(np.uint8)


def _paint_rgb(ctx, rgb_arr):
    h, w = rgb_arr.shape[:2]
    rgba = np.concatenate([rgb_arr, np.full((h, w, 1), 255, np.uint8)], axis=2)
    ctx.set_source_surface(surface_from_image(rgba), 0, 0)
    ctx.paint()


def draw_path(ctx, y_bottom, h):
    """The sandy trail of picture with bottom at y_bottom; drawn past the edges so it has no ends."""
    def pts():
        out = []
        for r in range(-60, h + 61, 6):
            y = y_bottom + h - r
            out.append((MAP_W / 2 + path_x(y), r))
        return out
    p = pts()
    for width, col in ((PATH_HALF_WIDTH * 2 + 16, alpha("#3f7a2a", 0.55)), (PATH_HALF_WIDTH * 2 + 6, INK),
                       (PATH_HALF_WIDTH * 2, "#e9c88a"), (PATH_HALF_WIDTH * 2 - 22, "#f5dca6")):
        ctx.move_to(*p[0])
        for q in p[1:]:
            ctx.line_to(*q)
        fill_stroke(ctx, None, col, width)
    # stepping stones along the middle
    for r in range(0, h, 38):
        y = y_bottom + h - r
        # positions depend on the global height only, so they match at the seams
        if int(y // 38) % 3 == 0:
            continue
        x = MAP_W / 2 + path_x(y) + 14 * math.sin(y * 0.05)
        ellipse(ctx, x, r, 7, 4.5)
        fill_stroke(ctx, alpha("#c9a66a", 0.9))


THEMES = {
    1: "meadow", 2: "bramble", 3: "pond", 4: "mushroom", 5: "garden", 6: "pines",
}


def _free(x, y, r, y_bottom, placed):
    if y < r + 24 or y > MAP_H - 28:
        return False
    if x < r * 0.6 or x > MAP_W - r * 0.6:
        return False
    gy = y_bottom + MAP_H - y
    for dy in (-r, -r / 2, 0, r / 2):
        if abs(x - (MAP_W / 2 + path_x(gy + dy))) < PATH_HALF_WIDTH + r + 30:
            return False
    for (px, py, pr) in placed:
        if math.hypot(px - x, py - y) < (pr + r) * 0.8:
            return False
    return True


def map_picture(number):
    j = number - 1
    y_bottom = j * MAP_H
    cv = Canvas(MAP_W, MAP_H)
    ctx = cv.ctx
    _paint_rgb(ctx, ground(y_bottom, MAP_W, MAP_H))
    rnd = np.random.RandomState(100 + number)
    # soft patches of lighter and darker grass
    for _ in range(26):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(60, MAP_H - 60)
        rx = rnd.uniform(40, 110)
        ellipse(ctx, x, y, rx, rx * 0.55)
        col = "#a6dc6a" if rnd.rand() < 0.5 else "#74b648"
        ctx.set_source(radial(ctx, x, y, 0, x, y, rx, [(0, alpha(col, 0.55)), (1, alpha(col, 0))]))
        ctx.fill()
    # scattered tufts and little flowers under everything
    for _ in range(90):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(20, MAP_H - 20)
        if _free(x, y, 6, y_bottom, []):
            grass_tuft(ctx, x, y, rnd.uniform(7, 12))
    draw_path(ctx, y_bottom, MAP_H)
    theme = THEMES[number]
    items = []
    placed = []

    def place(kind, r, tries=400, **kw):
        for _ in range(tries):
            x, y = rnd.uniform(0, MAP_W), rnd.uniform(0, MAP_H)
            if _free(x, y, r, y_bottom, placed):
                placed.append((x, y, r))
                items.append((y, kind, x, kw))
                return True
        return False

    if theme == "pond":
        place("pond", 95, rx=110, ry=60)
        place("pond", 70, rx=80, ry=45)
    big = {"meadow": [("tree", 70)] * 9, "bramble": [("bush", 50)] * 16 + [("tree", 70)] * 3,
           "pond": [("tree", 70)] * 6 + [("rock", 30)] * 6, "mushroom": [("mushroom", 34)] * 16 + [("tree", 70)] * 4,
           "garden": [("tree", 70)] * 3 + [("bush", 50)] * 5, "pines": [("pine", 62)] * 16}[theme]
    for kind, r in big:
        place(kind, r, s=rnd.uniform(0.85, 1.15))
    small_n = {"meadow": 60, "bramble": 24, "pond": 26, "mushroom": 24, "garden": 110, "pines": 24}[theme]
    for _ in range(small_n):
        place("flower", 14, s=rnd.uniform(26, 36), color=FLOWER_COLORS[rnd.randint(len(FLOWER_COLORS))])
    for _ in range(6):
        place("rock", 20, s=rnd.uniform(0.6, 1.0))
    for y, kind, x, kw in sorted(items, key=lambda it: (it[0], it[2])):
        s = kw.get("s", 1.0)
        if kind == "tree":
            tree(ctx, x, y + 50 * s, 120 * s, ["#5cbf3a", "#4fae48", "#6cc63f"][int(x) % 3])
        elif kind == "pine":
            pine(ctx, x, y + 45 * s, 120 * s)
        elif kind == "bush":
            bush(ctx, x, y + 25 * s, 90 * s, True, rnd)
        elif kind == "mushroom":
            mushroom(ctx, x, y + 15, 44 * s if s > 0.5 else 44)
        elif kind == "flower":
            flower(ctx, x, y + 8, s, kw["color"])
        elif kind == "rock":
            rock(ctx, x, y + 10, 40 * s)
        elif kind == "pond":
            pond(ctx, x, y, kw["rx"], kw["ry"])
    return cv.image()[..., :3]


def menu_background(w=768, h=1400):
    cv = Canvas(w, h)
    ctx = cv.ctx
    ctx.rectangle(0, 0, w, h)
    fill_stroke(ctx, linear(ctx, 0, 0, 0, h * 0.6, [(0, "#6fc8ff"), (0.7, "#bfe9ff"), (1, "#fff4d6")]))
    # sun rays behind the title
    cx, cy = w / 2, h - 1024 * 0.8
    for i in range(16):
        a0 = i * 2 * math.pi / 16
        ctx.move_to(cx, cy)
        ctx.line_to(cx + 1400 * math.cos(a0), cy + 1400 * math.sin(a0))
        ctx.line_to(cx + 1400 * math.cos(a0 + 0.18), cy + 1400 * math.sin(a0 + 0.18))
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.16)
        ctx.fill()
    ellipse(ctx, cx, cy, 150, 150)
    ctx.set_source(radial(ctx, cx, cy, 0, cx, cy, 150, [(0, (1, 1, 0.85, 0.8)), (1, (1, 1, 0.85, 0))]))
    ctx.fill()
    for (x, y, s) in ((110, 330, 110), (640, 250, 90), (560, 520, 70), (80, 620, 60)):
        cloud(ctx, x, y, s)
    # far hills, near hills, meadow
    for k, (col, base, amp) in enumerate((("#9fd4a0", 820, 60), ("#7cc46a", 900, 50), ("#6cb84a", 990, 40))):
        ctx.move_to(0, h)
        for x in range(0, w + 1, 8):
            ctx.line_to(x, base + amp * math.sin(x * 0.008 + k * 1.7) + amp * 0.5 * math.sin(x * 0.021 + k))
        ctx.line_to(w, h)
        ctx.close_path()
        fill_stroke(ctx, linear(ctx, 0, base - amp, 0, h, [(0, lighten(col, 0.15)), (1, darken(col, 0.1))]), INK,
                    2.2 if k == 2 else 0)
    for x in range(-40, w + 60, 70):
        tree(ctx, x, 905 + 20 * math.sin(x), 110, ["#4fae48", "#5cbf3a"][(x // 70) % 2])
    # the meadow in front
    ctx.move_to(0, h)
    for x in range(0, w + 1, 8):
        ctx.line_to(x, 1060 + 18 * math.sin(x * 0.01))
    ctx.line_to(w, h)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 1040, 0, h, [(0, "#9be35a"), (1, "#5fae36")]), INK, 2.6)
    rnd = np.random.RandomState(5)
    for _ in range(70):
        x, y = rnd.uniform(0, w), rnd.uniform(1090, h - 10)
        grass_tuft(ctx, x, y, rnd.uniform(8, 14))
    for _ in range(26):
        x, y = rnd.uniform(0, w), rnd.uniform(1100, h - 10)
        flower(ctx, x, y, rnd.uniform(24, 34), FLOWER_COLORS[rnd.randint(len(FLOWER_COLORS))])
    for (x, y, s) in ((40, 1180, 120), (730, 1150, 110), (120, 1395, 140), (660, 1400, 150)):
        bush(ctx, x, y, s, True, rnd)
    return cv.image()[..., :3]


def save_jpeg(rgb_arr, path):
    Image.fromarray(rgb_arr, "RGB").save(path, format="JPEG", quality=84, optimize=True, subsampling=2)


def write_all(pack):
    for n in range(1, CYCLE + 1):
        save_jpeg(map_picture(n), pack.path("hd", "map_%d.jpg" % n))
    save_jpeg(menu_background(), pack.path("hd", "bg_menu.jpg"))
    from .levels import write_map_xml
    write_map_xml(pack.path("hd", "map.xml"), level_nodes())


# ---------------------------------------------------------------------------------------------
# Loading screen sheets: decorations the loading screen registers ("Menu0" … "Menu4") and the
# booster pictures of the shop loading queue ("Equip0", "Equip1").

def _deco(draw, w, h):
    cv = Canvas(w, h)
    draw(cv.ctx, w, h)
    return cv.image()


def loading_sheets():
    sheets = {}
    sheets["Menu0"] = {"menu_tree_%d.png" % i: _deco(lambda c, w, h, hue=hue: tree(c, w / 2, h - 4, 150, hue),
                                                     170, 190)
                       for i, hue in enumerate(("#5cbf3a", "#4fae48", "#6cc63f"))}
    sheets["Menu1"] = {"menu_bush_%d.png" % i: _deco(lambda c, w, h, i=i: bush(c, w / 2, h - 4, 110, True,
                                                                                np.random.RandomState(i)), 150, 100)
                       for i in range(3)}
    sheets["Menu2"] = {"menu_flower_%d.png" % i: _deco(lambda c, w, h, col=col: flower(c, w / 2, h - 2, 40, col),
                                                       40, 44) for i, col in enumerate(FLOWER_COLORS)}
    m3 = {"menu_mushroom.png": _deco(lambda c, w, h: mushroom(c, w / 2, h - 3, 60), 66, 62),
          "menu_rock.png": _deco(lambda c, w, h: rock(c, w / 2, h - 3, 70), 80, 48),
          "menu_pine.png": _deco(lambda c, w, h: pine(c, w / 2, h - 3, 140), 130, 170)}
    sheets["Menu3"] = m3
    sheets["Menu4"] = {"menu_cloud_%d.png" % i: _deco(lambda c, w, h, s=s: cloud(c, w / 2, h * 0.62, s), int(s * 1.5),
                                                      int(s * 0.85)) for i, s in enumerate((120, 90, 70))}
    sheets["Menu4"]["menu_sun.png"] = _deco(_sun, 140, 140)
    sheets["Equip0"] = {"equip_bomb.png": icons.bomb_icon(128), "equip_magic.png": icons.magic_icon(128)}
    sheets["Equip1"] = {"equip_axe.png": icons.axe_icon(128), "equip_score_extra.png": icons.score_extra_icon(128)}
    return sheets


def _sun(ctx, w, h):
    cx, cy = w / 2, h / 2
    star_path(ctx, cx, cy, w * 0.48, w * 0.36, 12, round_=0.4)
    fill_stroke(ctx, "#ffd23a", INK, 2.6)
    ellipse(ctx, cx, cy, w * 0.3, w * 0.3)
    fill_stroke(ctx, radial(ctx, cx - 8, cy - 10, 2, cx, cy, w * 0.3, [(0, "#fff8c0"), (1, "#ffb01a")]), INK, 2.6)
    for s in (-1, 1):
        ellipse(ctx, cx + s * 12, cy - 4, 4, 6)
        fill_stroke(ctx, INK)
    ctx.move_to(cx - 12, cy + 10)
    ctx.curve_to(cx - 6, cy + 18, cx + 6, cy + 18, cx + 12, cy + 10)
    fill_stroke(ctx, None, INK, 3)
