"""Panels, bars, label pictures and every named UI frame, gathered per sprite sheet.

`sheet_frames()` returns {sheet base name: {frame name: RGBA array}}; sizes are pixels (one
pixel is two points) chosen for the positions the screens give their children.
"""
import math

import numpy as np

from . import icons, pets
from .canvas import (BLUE, CREAM_BOTTOM, CREAM_TOP, GREEN, GREY, INK, ORANGE, PURPLE, RED, WOOD, WOOD_DARK, YELLOW,
                     Canvas, alpha, candy_fill, composite, darken, ellipse, fill_stroke, fit_center, flip_x,
                     label_picture, lighten, linear, mix, radial, rounded_rect, scale_image, star_path, styled_text,
                     trim)

# ---------------------------------------------------------------------------------------------
# Panels


def leaf(ctx, x, y, size, angle, color="#5fbf3a"):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.move_to(0, 0)
    ctx.curve_to(size * 0.3, -size * 0.45, size * 0.8, -size * 0.4, size, 0)
    ctx.curve_to(size * 0.8, size * 0.4, size * 0.3, size * 0.45, 0, 0)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, -size * 0.4, 0, size * 0.4, [(0, lighten(color, 0.3)), (1, darken(color, 0.2))]),
                INK, 2.2)
    ctx.move_to(size * 0.1, 0)
    ctx.line_to(size * 0.85, 0)
    fill_stroke(ctx, None, alpha(darken(color, 0.4), 0.7), 1.4)
    ctx.restore()


def berry(ctx, x, y, r, color="#8e3fc6"):
    """A bramble berry: a cluster of little glossy drupelets."""
    for (dx, dy) in ((0, 0), (-0.55, -0.35), (0.55, -0.35), (-0.55, 0.4), (0.55, 0.4), (0, -0.7), (0, 0.75)):
        ellipse(ctx, x + dx * r, y + dy * r, r * 0.48, r * 0.48)
        fill_stroke(ctx, radial(ctx, x + dx * r - r * 0.15, y + dy * r - r * 0.2, 0, x + dx * r, y + dy * r, r * 0.5,
                                [(0, lighten(color, 0.5)), (1, darken(color, 0.2))]), INK, 1.4)


def bramble_corner(ctx, x, y, scale=1.0, flip=1):
    leaf(ctx, x, y, 30 * scale, -0.5 if flip > 0 else math.pi + 0.5)
    leaf(ctx, x, y, 24 * scale, 0.6 if flip > 0 else math.pi - 0.6, "#4aa82e")
    berry(ctx, x + flip * 14 * scale, y + 6 * scale, 6 * scale)
    berry(ctx, x + flip * 2 * scale, y + 14 * scale, 5 * scale, "#b2306a")


def panel(w, h, radius=40, rim=18, deco=True, header=None):
    """Popup box: a wooden frame around a cream panel, with bramble leaves at the top corners."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    m = 6
    # drop shadow
    rounded_rect(ctx, m + 2, m + 8, w - 2 * m - 4, h - 2 * m - 8, radius)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()
    rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 6, radius)
    fill_stroke(ctx, linear(ctx, 0, m, 0, h - m, [(0, "#e2954c"), (0.5, WOOD), (1, WOOD_DARK)]), INK, 4)
    # wood grain
    ctx.save()
    rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 6, radius)
    ctx.clip()
    for i in range(0, int(h), 9):
        ctx.move_to(m, i + 3 * math.sin(i * 0.37))
        ctx.curve_to(w * 0.3, i + 4 * math.sin(i), w * 0.7, i - 3 * math.cos(i * 0.7), w, i + 2 * math.sin(i * 1.3))
        fill_stroke(ctx, None, alpha("#6a3410", 0.12), 1.2)
    ctx.restore()
    ix, iy = m + rim, m + rim
    iw, ih = w - 2 * (m + rim), h - 2 * (m + rim) - 6
    rounded_rect(ctx, ix, iy, iw, ih, radius * 0.7)
    fill_stroke(ctx, linear(ctx, 0, iy, 0, iy + ih, [(0, CREAM_TOP), (1, CREAM_BOTTOM)]), INK, 3.4)
    # inner shadow along the top of the cream panel
    ctx.save()
    rounded_rect(ctx, ix, iy, iw, ih, radius * 0.7)
    ctx.clip()
    rounded_rect(ctx, ix - 10, iy - 30, iw + 20, 44, 20)
    ctx.set_source(linear(ctx, 0, iy, 0, iy + 16, [(0, (0.4, 0.2, 0.05, 0.22)), (1, (0.4, 0.2, 0.05, 0))]))
    ctx.fill()
    # soft dots pattern
    for yy in range(int(iy) + 30, int(iy + ih), 46):
        for xx in range(int(ix) + 30 + (yy // 46 % 2) * 23, int(ix + iw), 46):
            ellipse(ctx, xx, yy, 3.2, 3.2)
            fill_stroke(ctx, alpha("#f2c777", 0.35))
    ctx.restore()
    # highlight on the wooden rim
    rounded_rect(ctx, m + 5, m + 4, w - 2 * m - 10, h - 2 * m - 14, radius - 4)
    fill_stroke(ctx, None, alpha("#ffd9a0", 0.45), 2)
    if deco:
        bramble_corner(ctx, m + 26, m + 22, 1.1, 1)
        bramble_corner(ctx, w - m - 26, m + 22, 1.1, -1)
    return cv.image()


def bar(w, h, fill=None, empty=False):
    """Power and score bar: a rounded trough; `fill` colours make the filling frame."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    r = h / 2 - 1.5
    if fill is None:
        rounded_rect(ctx, 1.5, 1.5, w - 3, h - 3, r)
        fill_stroke(ctx, linear(ctx, 0, 0, 0, h, [(0, "#5a3214"), (1, "#7a4a22")]), INK, 3)
        rounded_rect(ctx, 5, 5, w - 10, h - 10, r - 4)
        fill_stroke(ctx, linear(ctx, 0, 5, 0, h - 5, [(0, "#3a1e0a"), (1, "#6a3e1c")]))
        if empty:
            for i in range(1, 10):
                x = 5 + (w - 10) * i / 10
                ctx.move_to(x, 8)
                ctx.line_to(x, h - 8)
                fill_stroke(ctx, None, alpha("#ffffff", 0.12), 1.5)
    else:
        rounded_rect(ctx, 5, 5, w - 10, h - 10, r - 4)
        fill_stroke(ctx, linear(ctx, 0, 5, 0, h - 5, [(0, lighten(fill[0], 0.3)), (0.5, fill[0]), (1, fill[1])]))
        ctx.save()
        rounded_rect(ctx, 5, 5, w - 10, h - 10, r - 4)
        ctx.clip()
        for x in range(-int(h), int(w), 18):
            ctx.move_to(x, h)
            ctx.line_to(x + 9, h)
            ctx.line_to(x + 9 + h, 0)
            ctx.line_to(x + h, 0)
            ctx.close_path()
            ctx.set_source_rgba(1, 1, 1, 0.16)
            ctx.fill()
        rounded_rect(ctx, 10, 7, w - 20, (h - 14) * 0.4, 3)
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.fill()
        ctx.restore()
    return cv.image()


def inset(w, h, radius=24):
    cv = Canvas(w, h)
    ctx = cv.ctx
    rounded_rect(ctx, 2, 2, w - 4, h - 4, radius)
    fill_stroke(ctx, linear(ctx, 0, 0, 0, h, [(0, alpha("#d9a766", 0.55)), (1, alpha("#f3d39a", 0.55))]),
                alpha("#9a5a26", 0.8), 3)
    ctx.save()
    rounded_rect(ctx, 2, 2, w - 4, h - 4, radius)
    ctx.clip()
    rounded_rect(ctx, -10, -20, w + 20, 34, 16)
    ctx.set_source(linear(ctx, 0, 0, 0, 14, [(0, (0.35, 0.18, 0.05, 0.3)), (1, (0.35, 0.18, 0.05, 0))]))
    ctx.fill()
    ctx.restore()
    return cv.image()


def card(w, h):
    """"item_slot.png": the card behind a booster in the booster popup."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    rounded_rect(ctx, 2, 4, w - 4, h - 6, 16)
    fill_stroke(ctx, darken("#f0c27a", 0.25), INK, 3)
    rounded_rect(ctx, 2, 2, w - 4, h - 8, 16)
    fill_stroke(ctx, linear(ctx, 0, 0, 0, h, [(0, "#fffdf4"), (1, "#ffe8b4")]), INK, 3)
    rounded_rect(ctx, 8, 10, w - 16, h * 0.58, 12)
    fill_stroke(ctx, radial(ctx, w / 2, h * 0.35, 2, w / 2, h * 0.35, w * 0.6,
                            [(0, "#ffffff"), (1, alpha("#ffd98a", 0.6))]))
    # price strip at the bottom
    rounded_rect(ctx, 8, h - 34, w - 16, 22, 10)
    fill_stroke(ctx, alpha("#c97a36", 0.35))
    return cv.image()


def text_field(w, h):
    """"SLOT.PNG": the text entry background (nine-sliced by the game)."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    rounded_rect(ctx, 2, 2, w - 4, h - 4, h * 0.3)
    fill_stroke(ctx, "#ffffff", INK, 3)
    ctx.save()
    rounded_rect(ctx, 2, 2, w - 4, h - 4, h * 0.3)
    ctx.clip()
    ctx.rectangle(0, 0, w, 9)
    ctx.set_source(linear(ctx, 0, 0, 0, 10, [(0, (0.4, 0.25, 0.1, 0.25)), (1, (0.4, 0.25, 0.1, 0))]))
    ctx.fill()
    ctx.restore()
    return cv.image()


def tab(w, h, text, active):
    cv = Canvas(w, h)
    ctx = cv.ctx
    colors = ORANGE if active else GREY
    candy_fill(ctx, 3, 3, w - 6, h - 6, colors, INK, 3.4, radius=h * 0.35, lip=8 if active else 4)
    img = trim(styled_text(text, int(h * 0.42), "#ffffff", "#fff1c9" if active else "#e8e4de", INK,
                           shadow=False)[0], 0)
    cv.paste(img, (w - img.shape[1]) / 2, (h - 8 - img.shape[0]) / 2)
    return cv.image()


def speech_bubble(w, h):
    """"quote_box.png": a speech bubble with its tail at the bottom right (the game mirrors it)."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    bh = h - 26
    rounded_rect(ctx, 4, 4, w - 8, bh - 4, bh * 0.4)
    ctx.move_to(w - 90, bh - 6)
    ctx.line_to(w - 30, h - 3)
    ctx.line_to(w - 50, bh - 6)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, h, [(0, "#ffffff"), (1, "#fff1cf")]), INK, 3.4)
    rounded_rect(ctx, 7, 7, w - 14, bh - 10, bh * 0.38)
    fill_stroke(ctx, None, alpha("#ffffff", 0.8), 1.5)
    ctx.move_to(w - 88, bh - 7.5)
    ctx.line_to(w - 52, bh - 7.5)
    fill_stroke(ctx, None, "#fff6dc", 4)
    return cv.image()


# ---------------------------------------------------------------------------------------------
# HUD bars

def top_bar_play(w=768, h=170):
    cv = Canvas(w, h)
    ctx = cv.ctx
    # lower cream shelf for the target row
    rounded_rect(ctx, 10, 70, w - 20, h - 76, 30)
    fill_stroke(ctx, linear(ctx, 0, 70, 0, h, [(0, alpha(CREAM_TOP, 0.92)), (1, alpha(CREAM_BOTTOM, 0.92))]), INK, 3.4)
    # the wooden plank across the top
    ctx.move_to(0, 0)
    ctx.line_to(w, 0)
    ctx.line_to(w, 86)
    ctx.curve_to(w * 0.75, 96, w * 0.25, 96, 0, 86)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, 96, [(0, "#e2954c"), (0.6, WOOD), (1, WOOD_DARK)]), INK, 3.4)
    for y in (22, 44, 66):
        ctx.move_to(0, y)
        ctx.curve_to(w * 0.3, y + 4, w * 0.7, y - 4, w, y + 2)
        fill_stroke(ctx, None, alpha("#6a3410", 0.14), 1.4)
    # coin pocket (left) and score pocket (right)
    for x0, x1 in ((34, 300), (468, 734)):
        rounded_rect(ctx, x0, 24, x1 - x0, 46, 23)
        fill_stroke(ctx, alpha("#4a2208", 0.5), alpha("#ffd9a0", 0.5), 2)
    # the moves badge in the middle
    # "Move"/"Time" sits at the very top, the number 67 px down
    ctx.move_to(w / 2 - 92, 0)
    ctx.line_to(w / 2 + 92, 0)
    ctx.curve_to(w / 2 + 92, 70, w / 2 + 60, 108, w / 2, 108)
    ctx.curve_to(w / 2 - 60, 108, w / 2 - 92, 70, w / 2 - 92, 0)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, 108, [(0, "#ffe08a"), (1, "#f0a030")]), INK, 3.6)
    ctx.move_to(w / 2 - 76, 40)
    ctx.curve_to(w / 2 - 76, 80, w / 2 - 44, 96, w / 2, 96)
    ctx.curve_to(w / 2 + 44, 96, w / 2 + 76, 80, w / 2 + 76, 40)
    ctx.curve_to(w / 2 + 76, 32, w / 2 - 76, 32, w / 2 - 76, 40)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 32, 0, 96, [(0, "#8a4b1c"), (1, "#5a3214")]), INK, 2.4)
    bramble_corner(ctx, w / 2 - 84, 92, 0.8, -1)
    bramble_corner(ctx, w / 2 + 84, 92, 0.8, 1)
    return cv.image()


def bottom_bar_play(w=768, h=160):
    """Ground strip under the board; its top edge is the floor (160 px high at the sides, 112 in
    the middle), so pets sit on the grass."""
    cv = Canvas(w, h)
    ctx = cv.ctx

    def edge_y(x):
        return 48 * (1 - abs(x - w / 2) / (w / 2))

    ctx.move_to(0, edge_y(0))
    ctx.line_to(w / 2, edge_y(w / 2))
    ctx.line_to(w, edge_y(w))
    ctx.line_to(w, h)
    ctx.line_to(0, h)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, h, [(0, "#a8683a"), (0.5, "#8a4b1c"), (1, "#5a3214")]))
    # stones in the soil
    rnd = np.random.RandomState(7)
    for _ in range(40):
        x = rnd.uniform(0, w)
        y = rnd.uniform(edge_y(x) + 24, h)
        ellipse(ctx, x, y, rnd.uniform(3, 8), rnd.uniform(2, 5))
        fill_stroke(ctx, alpha("#c48a54", 0.45))
    # grass band along the floor line
    ctx.move_to(0, edge_y(0) - 2)
    ctx.line_to(w / 2, edge_y(w / 2) - 2)
    ctx.line_to(w, edge_y(w) - 2)
    ctx.line_to(w, edge_y(w) + 18)
    ctx.line_to(w / 2, edge_y(w / 2) + 18)
    ctx.line_to(0, edge_y(0) + 18)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, 70, [(0, "#9be35a"), (1, "#4aa82e")]), INK, 3)
    for i in range(0, w, 9):
        x = i + 4
        y = edge_y(x)
        hgt = 6 + 5 * ((i * 37) % 7) / 7
        ctx.move_to(x - 4, y + 2)
        ctx.line_to(x, y - hgt)
        ctx.line_to(x + 4, y + 2)
        ctx.close_path()
        fill_stroke(ctx, "#7ccf3d" if (i // 9) % 2 else "#8fdc4a")
    ctx.move_to(0, edge_y(0) + 18)
    ctx.line_to(w / 2, edge_y(w / 2) + 18)
    ctx.line_to(w, edge_y(w) + 18)
    fill_stroke(ctx, None, INK, 2.4)
    # pockets: level plate (left), power bar, booster shelf (right)
    # the level plate behind "LEVEL" and its number (x 160 and 265 px, 55 px from the top)
    rounded_rect(ctx, 84, 34, 330, 46, 23)
    fill_stroke(ctx, alpha("#3a1e0a", 0.45), alpha("#ffd9a0", 0.4), 2)
    # a shelf under the two booster slots (centres 488 and 588 px, 120 px from the top)
    rounded_rect(ctx, 432, 100, 212, 50, 25)
    fill_stroke(ctx, alpha("#3a1e0a", 0.35), alpha("#ffd9a0", 0.35), 2)
    return cv.image()


def top_bar_map(w=768, h=110):
    cv = Canvas(w, h)
    ctx = cv.ctx
    ctx.move_to(0, 0)
    ctx.line_to(w, 0)
    ctx.line_to(w, 80)
    ctx.curve_to(w * 0.7, 92, w * 0.3, 92, 0, 80)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, 0, 0, 92, [(0, "#e2954c"), (0.6, WOOD), (1, WOOD_DARK)]), INK, 3.4)
    for y in (20, 40, 60):
        ctx.move_to(0, y)
        ctx.curve_to(w * 0.3, y + 4, w * 0.7, y - 4, w, y + 2)
        fill_stroke(ctx, None, alpha("#6a3410", 0.14), 1.4)
    for x0, x1 in ((40, 330), (420, 640)):
        rounded_rect(ctx, x0, 26, x1 - x0, 48, 24)
        fill_stroke(ctx, alpha("#4a2208", 0.5), alpha("#ffd9a0", 0.5), 2)
    for x in range(30, w, 120):
        leaf(ctx, x, 86, 22, 1.2 + (x % 3) * 0.3)
        leaf(ctx, x + 40, 84, 18, 1.9 - (x % 2) * 0.4, "#4aa82e")
    for x in (150, 520, 700):
        berry(ctx, x, 92, 6)
    return cv.image()


# ---------------------------------------------------------------------------------------------
# Still pet pictures

def pet_picture(key, eyes="open", scale=1.0, extra=None):
    img = pets.pet_still(key, eyes, extra)
    img = trim(img, 2)
    if scale != 1.0:
        img = scale_image(img, scale)
    return img


def congrats(w=220, h=130):
    """Three cheering pets peeking over the edge of a popup."""
    out = np.zeros((h, w, 4), dtype=np.uint8)
    for key, x, y, s in (("frog", 8, 22, 0.5), ("panda", 124, 22, 0.5), ("pig", 56, 0, 0.62)):
        img = pet_picture(key, "happy", s)
        composite(out, img, x, y)
    cv = Canvas(w, h)
    cv.paste(out, 0, 0)
    ctx = cv.ctx
    for (x, y, r, c) in ((14, 18, 9, "#ffd23a"), (206, 24, 8, "#ff7aa8"), (190, 6, 5, "#7fd6ff"), (30, 4, 5, "#9be35a")):
        star_path(ctx, x, y, r, r * 0.45, 5, round_=0.3)
        fill_stroke(ctx, c, INK, 1.8)
    return cv.image()


def sad_penguin():
    img = pet_picture("penguin", "sad", 0.8, pets.tear())
    return img


# ---------------------------------------------------------------------------------------------
# Title

def title(w=680, h=300):
    cv = Canvas(w, h)
    ctx = cv.ctx
    # a leafy bramble arch behind the name
    ctx.move_to(30, 230)
    ctx.curve_to(120, 40, 560, 40, 650, 230)
    fill_stroke(ctx, None, INK, 14)
    ctx.move_to(30, 230)
    ctx.curve_to(120, 40, 560, 40, 650, 230)
    fill_stroke(ctx, None, "#6aa83a", 8)
    for i in range(15):
        t = i / 14
        x = (1 - t) ** 3 * 30 + 3 * (1 - t) ** 2 * t * 120 + 3 * (1 - t) * t ** 2 * 560 + t ** 3 * 650
        y = (1 - t) ** 3 * 230 + 3 * (1 - t) ** 2 * t * 40 + 3 * (1 - t) * t ** 2 * 40 + t ** 3 * 230
        leaf(ctx, x, y, 26, -1.2 + t * 2.4 + (0.9 if i % 2 else -0.9))
        if i % 3 == 1:
            berry(ctx, x + 6, y + 10, 7, "#8e3fc6" if i % 2 else "#c2306a")
    img1 = trim(styled_text("Bramble", 118, "#ffd0f0", "#c2307a", INK, stroke=10)[0], 0)
    img2 = trim(styled_text("quox", 96, "#e8ffb0", "#3f9a1e", INK, stroke=9)[0], 0)
    cv.paste(img1, (w - img1.shape[1]) / 2, 64)
    cv.paste(img2, (w - img2.shape[1]) / 2 + 40, 64 + img1.shape[0] - 30)
    pig = pet_picture("pig", "happy", 0.52)
    cv.paste(pig, 44, h - pig.shape[0] - 8)
    frog = pet_picture("frog", "open", 0.48)
    cv.paste(frog, w - frog.shape[1] - 40, h - frog.shape[0] - 4)
    return cv.image()


# ---------------------------------------------------------------------------------------------
# The frames of each sheet

def label(text, size, colors=YELLOW, stroke=None):
    return label_picture(text, size, colors, INK, stroke)


def lamp_frames():
    bulbs = ["#ffe45a", "#ff7aa8", "#7fd6ff", "#9be35a"]
    frames = {"lamp_on.png": icons.lamp(46, 72, bulbs[0])}
    for i, b in enumerate(bulbs):
        frames["lamp_anim_%d.png" % i] = icons.lamp(46, 72, b)
    frames["lamp_anim_4.png"] = icons.lamp(46, 72, None)
    return frames


COIN_FRAMES = 8


def coin_frames():
    frames = {}
    for i in range(COIN_FRAMES):
        a = i / COIN_FRAMES * 2 * math.pi
        frames["coin_anim_%d.png" % i] = icons.coin(40, math.cos(a), 0.18 * max(0, math.sin(a)))
    return frames


def round_pair(name, size, colors, icon, extra=None):
    """Normal (_0) and pressed (_1) pictures of a round button."""
    def draw(pressed):
        def ic(ctx, cx, cy, r):
            icon(ctx, cx, cy, r)
            if extra:
                extra(ctx, cx, cy, r)
        return icons.round_button(size, colors, ic, pressed)
    return {name + "_0.png": draw(False), name + "_1.png": draw(True)}


def sheet_frames(armatures):
    S = {}
    # main_ui_0: the board: pets, bombs, chain, obstacles, effects
    g = {}
    for arm in armatures:
        g.update(arm.frames)
    g["last.png"] = icons.ring_burst(40)
    g["wood.png"] = icons.log_end(100)
    g["wheel.png"] = icons.wheel(100)
    g["hand_2.png"] = icons.hand_icon(70, 84)
    g.update(coin_frames())
    S["main_ui_0"] = g

    # main_ui_1: the heads-up display
    h = {}
    h["topbar_play.png"] = top_bar_play()
    h["bottom_play.png"] = bottom_bar_play()
    h["bar_target_score_0.png"] = bar(340, 28)
    h["bar_target_score_1.png"] = bar(340, 28, ("#ffe45a", "#f08a10"))
    h["icon_coin.png"] = icons.coin(46)
    h["btn_pause_play_0.png"] = icons.round_button(66, BLUE, icons.sym_pause)
    h.update(round_pair("btn_suffle", 80, PURPLE, icons.sym_shuffle))
    h["lb_level_play.png"] = label("LEVEL", 34, ("#ffffff", "#ffe9b0"))
    h["lb_score_target.png"] = label("TARGET", 30, ("#ffffff", "#ffe9b0"))
    h["symbol_check.png"] = icons.check_icon(50)
    h["top_slot.png"] = icons.slot_ring(40)
    h["item_bomb_0.png"] = icons.bomb_icon(64)
    h["item_magic_0.png"] = icons.magic_icon(64)
    h["item_axe_0.png"] = icons.axe_icon(64)
    h["item_score_extra.png"] = icons.score_extra_icon(64)
    h["lb_missioncompleted.png"] = label("MISSION COMPLETED!", 58)
    h["quote_box.png"] = speech_bubble(330, 130)
    h["pet_dog_0.png"] = pet_picture("dog", "happy", 0.85)
    h.update(lamp_frames())
    S["main_ui_1"] = h

    # main_ui_2: popup boxes
    p = {}
    p["box_shopcoin.png"] = panel(600, 700)
    p["box_win.png"] = panel(600, 700)
    p["box_lose.png"] = panel(500, 500)
    p["box_outofmove.png"] = panel(550, 600)
    p["targetpopup.png"] = panel(768, 310, radius=50, rim=16)
    S["main_ui_2"] = p

    # main_ui_3: buttons and icons of the popups and menus
    b = {}
    b.update({"btn_play_0.png": icons.round_button(250, GREEN, icons.sym_play),
              "btn_play_1.png": icons.round_button(250, GREEN, icons.sym_play, True)})
    b.update(round_pair("btn_close", 66, RED, icons.sym_close))
    b.update(round_pair("btn_menu", 110, BLUE, icons.sym_menu))
    b.update(round_pair("btn_replay", 110, ORANGE, icons.sym_replay))
    b.update(round_pair("btn_next", 110, GREEN, icons.sym_next))
    b["btn_music_1.png"] = icons.round_button(86, BLUE, lambda c, x, y, r: icons.sym_speaker(c, x, y, r, True))
    b["btn_music_0.png"] = icons.round_button(86, GREY, lambda c, x, y, r: (icons.sym_speaker(c, x, y, r, False),
                                                                             icons.sym_slash(c, x, y, r)))
    b["btn_sound_1.png"] = icons.round_button(86, BLUE, lambda c, x, y, r: icons.sym_note(c, x, y, r))
    b["btn_sound_0.png"] = icons.round_button(86, GREY, lambda c, x, y, r: (icons.sym_note(c, x, y, r),
                                                                             icons.sym_slash(c, x, y, r)))
    b["btn_rate_0.png"] = icons.round_button(86, ORANGE, icons.sym_star)
    b.update(round_pair("btn_fb", 126, BLUE, icons.sym_share))
    b["btn_addcoin_0.png"] = icons.round_button(52, GREEN, icons.sym_plus)
    b["btn_login_0.png"] = icons.pill_button(130, 66, BLUE, "SIGN IN", 20)
    b["btn_login_1.png"] = icons.pill_button(130, 66, BLUE, "SIGN IN", 20, pressed=True)
    b["btn_logout_0.png"] = icons.pill_button(130, 66, ORANGE, "SIGN OUT", 18)
    b["btn_logout_1.png"] = icons.pill_button(130, 66, ORANGE, "SIGN OUT", 18, pressed=True)
    b["btn_empty_0.png"] = icons.pill_button(260, 100, ORANGE, lip=12, shadow_px=18)
    b["btn_empty_1.png"] = icons.pill_button(260, 100, ORANGE, lip=12, shadow_px=18, pressed=True)
    b["btn_shop_coin_0.png"] = icons.pill_button(450, 85, GREEN, lip=10, shadow_px=5)
    b["btn_shop_coin_1.png"] = icons.pill_button(450, 85, GREEN, lip=10, shadow_px=5, pressed=True)
    b["key_skiplevel.png"] = icons.badge(120, 70, None, icons.draw_key, "1750")
    b["extra_move.png"] = icons.badge(120, 70, None, icons.draw_text_symbol("+9", ("#fff27a", "#ffae1a")), "1500")
    b["extra_time.png"] = icons.badge(120, 70, None, icons.draw_clock, "1500")
    b["icon_lock.png"] = icons.lock_icon(32)
    b["icon_star_win.png"] = icons.star_icon(130, True)
    b["icon_star_lose.png"] = icons.star_icon(130, False)
    S["main_ui_3"] = b

    # main_ui_4: level map, booster popup and label pictures
    m = {}
    m["top_bar_map.png"] = top_bar_map()
    m["btn_lvmap_on.png"] = icons.round_button(92, GREEN, None)
    m["btn_lvmap_off.png"] = icons.round_button(92, GREY, lambda c, x, y, r: _lock_on(c, x, y, r))
    m["icon_star_lv_on.png"] = icons.star_icon(34, True)
    m["icon_star_lv_off.png"] = icons.star_icon(34, False)
    m["title_game.png"] = title()
    m["item_slot.png"] = card(74, 120)
    m["slot_popupplay.png"] = inset(450, 260)
    m["pet_congrats.png"] = congrats()
    m["penguin_sad.png"] = sad_penguin()
    m["lb_targetpopup.png"] = label("TARGET", 72)
    m["lb_fail.png"] = label("LEVEL FAILED", 54, ("#ffd0c0", "#e0402a"))
    m["lb_pause_title.png"] = label("PAUSED", 54)
    m["lb_shopcoin.png"] = label("COIN SHOP", 52)
    m["lb_winscore.png"] = label("SCORE", 44, ("#ffffff", "#ffe9b0"))
    m["lb_winbest.png"] = label("BEST", 44, ("#ffffff", "#ffe9b0"))
    S["main_ui_4"] = m

    # regist_ui: the sign-in popup
    r = {}
    r["popup.png"] = panel(550, 900)
    r["LOG.PNG"] = tab(220, 66, "SIGN IN", True)
    r["LOG1.PNG"] = tab(220, 66, "SIGN IN", False)
    r["REG.PNG"] = tab(220, 66, "REGISTER", True)
    r["REG1.PNG"] = tab(220, 66, "REGISTER", False)
    r["USE.PNG"] = label("USER NAME", 34, ("#ffffff", "#ffe9b0"))
    r["PASS.PNG"] = label("PASSWORD", 34, ("#ffffff", "#ffe9b0"))
    r["REF.PNG"] = label("REFERRAL ID", 34, ("#ffffff", "#ffe9b0"))
    r["EMAIL.PNG"] = label("E-MAIL", 34, ("#ffffff", "#ffe9b0"))
    r["OK.PNG"] = icons.pill_button(190, 62, GREEN, "OK", 28)
    r["OK1.PNG"] = icons.pill_button(190, 62, GREEN, "OK", 28, pressed=True)
    r["CANCEL.PNG"] = icons.pill_button(190, 62, RED, "CANCEL", 24)
    r["CANCEL1.PNG"] = icons.pill_button(190, 62, RED, "CANCEL", 24, pressed=True)
    r["SLOT.PNG"] = text_field(420, 55)
    S["regist_ui"] = r
    return S


def _lock_on(ctx, cx, cy, r):
    from .canvas import surface_from_image
    img = icons.lock_icon(int(r * 1.1))
    ctx.set_source_surface(surface_from_image(img), cx - img.shape[1] / 2, cy - img.shape[0] / 2)
    ctx.paint()


def files():
    """Pictures loaded as files rather than sprite frames: {relative path: RGBA array}."""
    t = title()
    return {
        "hd/gametitle.png": t,
        "hd/img_power_empty.png": bar(340, 28, empty=True),
        "common/particles1.png": _glow(64),
        "common/dialog_back_02.png": panel(260, 170, radius=26, rim=10, deco=False),
        "common/dialog_bt_01.png": icons.pill_button(90, 34, ORANGE, lip=5),
        "common/dialog_bt_02.png": icons.pill_button(90, 34, ORANGE, lip=5, pressed=True),
    }


def _glow(size):
    """A soft rounded glow for nine-slicing around a pressed button."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    for i in range(12):
        t = i / 12
        rounded_rect(ctx, t * 14, t * 14, size - 2 * t * 14, size - 2 * t * 14, 24 - t * 10)
        ctx.set_source_rgba(1, 0.95, 0.6, 0.06 + 0.03 * i)
        ctx.fill()
    return cv.image()
