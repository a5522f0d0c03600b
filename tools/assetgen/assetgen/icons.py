"""Buttons and icons: candy-coloured rounded shapes with one ink outline and a gloss band.

Sizes are in pixels (one pixel is two points) and follow the layouts the screens use.
"""
import math

from .canvas import (BLUE, GREEN, GREY, INK, ORANGE, PURPLE, RED, YELLOW, Canvas, alpha, candy_fill, darken,
                     ellipse, fill_stroke, gloss_spot, heart_path, label_picture, lighten, linear, radial,
                     rounded_rect, soft_ball, star_path, styled_text)

OUT = 3.4


def round_button(size, colors, icon=None, pressed=False, lip=None, shadow=True):
    """A round candy button; `icon(ctx, cx, cy, r)` draws the symbol on the face."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    lip = size * 0.07 if lip is None else lip
    r = size / 2 - OUT - 1 - (lip / 2 if shadow else 0)
    cx = size / 2
    cy = size / 2 - (lip / 2 if shadow else 0)
    if pressed:
        cy += lip * 0.6
        colors = (darken(colors[0], 0.08), darken(colors[1], 0.1))
    if shadow:
        ellipse(ctx, cx, size / 2 + lip / 2, r, r)
        fill_stroke(ctx, darken(colors[1], 0.3), INK, OUT)
    ellipse(ctx, cx, cy, r, r)
    fill_stroke(ctx, radial(ctx, cx - r * 0.3, cy - r * 0.5, r * 0.1, cx, cy, r * 1.1,
                            [(0, lighten(colors[0], 0.2)), (0.6, colors[0]), (1, colors[1])]), INK, OUT)
    # inner rim light
    ellipse(ctx, cx, cy, r - OUT * 1.4, r - OUT * 1.4)
    fill_stroke(ctx, None, alpha("#ffffff", 0.35), 1.6)
    ctx.save()
    ellipse(ctx, cx, cy, r - 1, r - 1)
    ctx.clip()
    ellipse(ctx, cx, cy - r * 0.45, r * 0.78, r * 0.48)
    ctx.set_source(linear(ctx, 0, cy - r, 0, cy, [(0, (1, 1, 1, 0.6)), (1, (1, 1, 1, 0.04))]))
    ctx.fill()
    ctx.restore()
    if icon is not None:
        icon(ctx, cx, cy, r)
    return cv.image()


def pill_button(w, h, colors, text=None, text_size=None, pressed=False, lip=None, shadow_px=0):
    """A rounded slab button (face, darker lip, optional drop shadow below)."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    lip = max(4, h * 0.12) if lip is None else lip
    face_top = OUT / 2 + 1
    body_h = h - shadow_px - OUT - 2
    if shadow_px:
        rounded_rect(ctx, 6, face_top + shadow_px, w - 12, body_h, body_h * 0.45)
        ctx.set_source_rgba(0, 0, 0, 0.22)
        ctx.fill()
    if pressed:
        colors = (darken(colors[0], 0.08), darken(colors[1], 0.1))
        candy_fill(ctx, OUT / 2 + 1, face_top + lip * 0.6, w - OUT - 2, body_h - lip * 0.6, colors, INK, OUT,
                   radius=body_h * 0.42, lip=lip * 0.4)
    else:
        candy_fill(ctx, OUT / 2 + 1, face_top, w - OUT - 2, body_h, colors, INK, OUT, radius=body_h * 0.42, lip=lip)
    if text:
        face_h = body_h - lip
        img, _ = styled_text(text, text_size or int(face_h * 0.5), "#ffffff", "#fff1c9", INK, shadow=False)
        from .canvas import trim
        img = trim(img, 0)
        ih, iw = img.shape[:2]
        dy = lip * 0.6 if pressed else 0
        cv.paste(img, (w - iw) / 2, face_top + dy + (face_h - ih) / 2)
    return cv.image()


# ---------------------------------------------------------------------------------------------
# Symbols (white with ink outline, drawn on button faces)

def _white(ctx, width=OUT):
    fill_stroke(ctx, "#ffffff", INK, width)


def sym_play(ctx, cx, cy, r, flip=False):
    s = r * 0.55
    d = -1 if flip else 1
    ctx.move_to(cx - d * s * 0.55, cy - s)
    ctx.line_to(cx + d * s * 0.95, cy)
    ctx.line_to(cx - d * s * 0.55, cy + s)
    ctx.close_path()
    ctx.set_line_join(1)
    _white(ctx, OUT * 1.2)


def sym_pause(ctx, cx, cy, r):
    for s in (-1, 1):
        rounded_rect(ctx, cx + s * r * 0.22 - r * 0.13, cy - r * 0.42, r * 0.26, r * 0.84, r * 0.1)
        _white(ctx)


def sym_close(ctx, cx, cy, r):
    s = r * 0.38
    for a in (1, -1):
        ctx.move_to(cx - s, cy - a * s)
        ctx.line_to(cx + s, cy + a * s)
    fill_stroke(ctx, None, INK, r * 0.36)
    for a in (1, -1):
        ctx.move_to(cx - s, cy - a * s)
        ctx.line_to(cx + s, cy + a * s)
    fill_stroke(ctx, None, "#ffffff", r * 0.2)


def sym_plus(ctx, cx, cy, r):
    s = r * 0.45
    ctx.move_to(cx - s, cy)
    ctx.line_to(cx + s, cy)
    ctx.move_to(cx, cy - s)
    ctx.line_to(cx, cy + s)
    fill_stroke(ctx, None, INK, r * 0.42)
    ctx.move_to(cx - s, cy)
    ctx.line_to(cx + s, cy)
    ctx.move_to(cx, cy - s)
    ctx.line_to(cx, cy + s)
    fill_stroke(ctx, None, "#ffffff", r * 0.24)


def sym_menu(ctx, cx, cy, r):
    for i in (-1, 0, 1):
        rounded_rect(ctx, cx - r * 0.45, cy + i * r * 0.32 - r * 0.1, r * 0.9, r * 0.2, r * 0.1)
        _white(ctx, OUT * 0.9)


def sym_replay(ctx, cx, cy, r):
    rr = r * 0.42
    for col, wdt in ((INK, r * 0.34), ("#ffffff", r * 0.18)):
        ctx.new_path()
        ctx.arc(cx, cy, rr, math.radians(-60), math.radians(220))
        fill_stroke(ctx, None, col, wdt)
    a = math.radians(-60)
    tx, ty = cx + rr * math.cos(a), cy + rr * math.sin(a)
    ctx.move_to(tx - r * 0.28, ty - r * 0.06)
    ctx.line_to(tx + r * 0.16, ty - r * 0.3)
    ctx.line_to(tx + r * 0.14, ty + r * 0.2)
    ctx.close_path()
    _white(ctx, OUT * 0.9)


def sym_next(ctx, cx, cy, r):
    s = r * 0.5
    ctx.move_to(cx - s, cy - s * 0.28)
    ctx.line_to(cx, cy - s * 0.28)
    ctx.line_to(cx, cy - s * 0.8)
    ctx.line_to(cx + s * 0.95, cy)
    ctx.line_to(cx, cy + s * 0.8)
    ctx.line_to(cx, cy + s * 0.28)
    ctx.line_to(cx - s, cy + s * 0.28)
    ctx.close_path()
    _white(ctx, OUT)


def sym_speaker(ctx, cx, cy, r, on=True):
    s = r * 0.5
    ctx.move_to(cx - s * 0.9, cy - s * 0.35)
    ctx.line_to(cx - s * 0.4, cy - s * 0.35)
    ctx.line_to(cx + s * 0.2, cy - s * 0.85)
    ctx.line_to(cx + s * 0.2, cy + s * 0.85)
    ctx.line_to(cx - s * 0.4, cy + s * 0.35)
    ctx.line_to(cx - s * 0.9, cy + s * 0.35)
    ctx.close_path()
    _white(ctx, OUT * 0.9)
    if on:
        for k, rad in enumerate((0.55, 0.95)):
            for col, wdt in ((INK, r * 0.2), ("#ffffff", r * 0.09)):
                ctx.new_path()
                ctx.arc(cx + s * 0.25, cy, s * rad + s * 0.1, math.radians(-45), math.radians(45))
                fill_stroke(ctx, None, col, wdt)


def sym_note(ctx, cx, cy, r, on=True):
    s = r * 0.5
    ctx.move_to(cx - s * 0.35, cy + s * 0.55)
    ctx.line_to(cx - s * 0.35, cy - s * 0.7)
    ctx.line_to(cx + s * 0.75, cy - s * 0.95)
    ctx.line_to(cx + s * 0.75, cy + s * 0.35)
    fill_stroke(ctx, None, INK, r * 0.22)
    ctx.move_to(cx - s * 0.35, cy - s * 0.5)
    ctx.line_to(cx + s * 0.75, cy - s * 0.75)
    fill_stroke(ctx, None, INK, r * 0.3)
    ctx.move_to(cx - s * 0.35, cy + s * 0.55)
    ctx.line_to(cx - s * 0.35, cy - s * 0.7)
    ctx.line_to(cx + s * 0.75, cy - s * 0.95)
    ctx.line_to(cx + s * 0.75, cy + s * 0.35)
    fill_stroke(ctx, None, "#ffffff", r * 0.1)
    for (x, y) in ((cx - s * 0.62, cy + s * 0.6), (cx + s * 0.48, cy + s * 0.4)):
        ellipse(ctx, x, y, s * 0.36, s * 0.27, angle=-0.4)
        _white(ctx, OUT * 0.9)


def sym_slash(ctx, cx, cy, r):
    s = r * 0.62
    ctx.move_to(cx - s, cy - s)
    ctx.line_to(cx + s, cy + s)
    fill_stroke(ctx, None, INK, r * 0.3)
    ctx.move_to(cx - s, cy - s)
    ctx.line_to(cx + s, cy + s)
    fill_stroke(ctx, None, "#ff5a4a", r * 0.16)


def sym_star(ctx, cx, cy, r):
    star_path(ctx, cx, cy + r * 0.04, r * 0.58, r * 0.27, 5, round_=0.3)
    fill_stroke(ctx, linear(ctx, 0, cy - r * 0.6, 0, cy + r * 0.5, [(0, "#fff8b0"), (1, "#ffc21a")]), INK, OUT)


def sym_share(ctx, cx, cy, r):
    """A speech bubble with a heart: 'like us'."""
    w, h = r * 1.1, r * 0.8
    rounded_rect(ctx, cx - w / 2, cy - h / 2 - r * 0.08, w, h, h * 0.4)
    ctx.move_to(cx - w * 0.25, cy + h / 2 - r * 0.12)
    ctx.line_to(cx - w * 0.38, cy + h / 2 + r * 0.25)
    ctx.line_to(cx + w * 0.02, cy + h / 2 - r * 0.12)
    _white(ctx, OUT)
    heart_path(ctx, cx, cy - r * 0.06, r * 0.28)
    fill_stroke(ctx, "#ff5a7a", INK, 2.0)


def sym_shuffle(ctx, cx, cy, r):
    s = r * 0.5
    for flip in (1, -1):
        pts = [(cx - s, cy - flip * s * 0.5), (cx - s * 0.2, cy - flip * s * 0.5),
               (cx + s * 0.2, cy + flip * s * 0.5), (cx + s * 0.6, cy + flip * s * 0.5)]
        for col, wdt in ((INK, r * 0.28), ("#ffffff", r * 0.13)):
            ctx.move_to(*pts[0])
            ctx.curve_to(pts[1][0] + s * 0.3, pts[1][1], pts[2][0] - s * 0.3, pts[2][1], *pts[3])
            fill_stroke(ctx, None, col, wdt)
        tx, ty = cx + s * 0.6, cy + flip * s * 0.5
        ctx.move_to(tx + s * 0.45, ty)
        ctx.line_to(tx - s * 0.05, ty - s * 0.38)
        ctx.line_to(tx - s * 0.05, ty + s * 0.38)
        ctx.close_path()
        _white(ctx, OUT * 0.8)


# ---------------------------------------------------------------------------------------------
# Icons

def coin(size, squash=1.0, shade=0.0):
    """A gold coin with a paw print, squashed horizontally for the spin frames."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 2.2
    rx = max(r * abs(squash), 2.5)
    edge = r * 0.16 * (1 - abs(squash))
    if edge > 0.5:
        ellipse(ctx, c + edge * 0.8, c, rx, r)
        fill_stroke(ctx, "#b86a08", INK, 2.4)
    ellipse(ctx, c, c, rx, r)
    fill_stroke(ctx, radial(ctx, c - rx * 0.3, c - r * 0.4, 0, c, c, r * 1.05,
                            [(0, "#fff6a8"), (0.55, "#ffcc2a"), (1, "#e08a0a")]), INK, 2.4)
    ellipse(ctx, c, c, rx * 0.72, r * 0.72)
    fill_stroke(ctx, None, alpha("#c0700a", 0.8), max(1.0, size * 0.04))
    if abs(squash) > 0.35:
        ctx.save()
        ctx.translate(c, c)
        ctx.scale(squash, 1)
        pc = "#d88410"
        ellipse(ctx, 0, r * 0.18, r * 0.24, r * 0.2)
        fill_stroke(ctx, pc)
        for (dx, dy) in ((-0.3, -0.12), (-0.1, -0.32), (0.12, -0.32), (0.32, -0.12)):
            ellipse(ctx, dx * r, dy * r, r * 0.09, r * 0.11)
            fill_stroke(ctx, pc)
        ctx.restore()
    if shade:
        ellipse(ctx, c, c, rx, r)
        fill_stroke(ctx, alpha("#ffffff", shade))
    gloss_spot(ctx, c - rx * 0.35, c - r * 0.45, rx * 0.3, r * 0.18, 0.7, angle=-0.5)
    return cv.image()


def star_icon(size, on=True):
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 2
    width = max(2.0, size * 0.045)
    star_path(ctx, c, c + r * 0.06, r, r * 0.48, 5, round_=0.28)
    if on:
        fill_stroke(ctx, radial(ctx, c - r * 0.2, c - r * 0.4, 0, c, c, r * 1.1,
                                [(0, "#fffbd0"), (0.45, "#ffd93a"), (1, "#f08a10")]), INK, width)
        star_path(ctx, c, c + r * 0.06, r * 0.62, r * 0.3, 5, round_=0.3)
        fill_stroke(ctx, None, alpha("#fff7c0", 0.6), max(1.0, size * 0.025))
        gloss_spot(ctx, c - r * 0.18, c - r * 0.32, r * 0.2, r * 0.11, 0.7, angle=-0.6)
    else:
        fill_stroke(ctx, linear(ctx, 0, c - r, 0, c + r, [(0, "#8a6a52"), (1, "#5e4434")]), INK, width)
        star_path(ctx, c, c + r * 0.1, r * 0.78, r * 0.37, 5, round_=0.28)
        fill_stroke(ctx, alpha("#3c2a20", 0.55))
    return cv.image()


def lock_icon(size):
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    w = size * 0.7
    for col, wdt in ((INK, size * 0.2), ("#c9ced8", size * 0.1)):
        ctx.new_path()
        ctx.arc(c, size * 0.42, size * 0.2, math.pi, 0)
        ctx.line_to(c + size * 0.2, size * 0.5)
        ctx.move_to(c - size * 0.2, size * 0.5)
        ctx.line_to(c - size * 0.2, size * 0.42)
        fill_stroke(ctx, None, col, wdt)
    rounded_rect(ctx, c - w / 2, size * 0.45, w, size * 0.48, size * 0.1)
    fill_stroke(ctx, linear(ctx, 0, size * 0.45, 0, size * 0.93, [(0, "#ffd84a"), (1, "#e08a10")]), INK,
                max(1.6, size * 0.07))
    ellipse(ctx, c, size * 0.64, size * 0.07, size * 0.08)
    fill_stroke(ctx, INK)
    ctx.rectangle(c - size * 0.03, size * 0.66, size * 0.06, size * 0.14)
    fill_stroke(ctx, INK)
    return cv.image()


def check_icon(size):
    cv = Canvas(size, size)
    ctx = cv.ctx
    s = size
    pts = [(s * 0.12, s * 0.55), (s * 0.4, s * 0.82), (s * 0.9, s * 0.2)]
    for col, wdt in ((INK, s * 0.26), (None, 0)):
        pass
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    fill_stroke(ctx, None, INK, s * 0.27)
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    ctx.set_source(linear(ctx, 0, 0, 0, s, [(0, "#b8f060"), (1, "#3fa01e")]))
    ctx.set_line_width(s * 0.15)
    ctx.stroke()
    return cv.image()


def bomb_icon(size):
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size * 0.36
    ctx.save()
    ctx.translate(c + r * 0.55, c - r * 0.75)
    ctx.rotate(0.75)
    ctx.rectangle(-r * 0.24, -r * 0.2, r * 0.48, r * 0.38)
    fill_stroke(ctx, "#9aa0b2", INK, 2.4)
    ctx.restore()
    soft_ball(ctx, c - size * 0.04, c + size * 0.06, r, r, "#3a3f5c", INK, 2.6, light=0.5, gloss=0.7)
    ctx.move_to(c + r * 0.7, c - r * 0.92)
    ctx.curve_to(c + r * 0.9, c - r * 1.2, c + r * 1.05, c - r * 1.1, c + r * 1.05, c - r * 1.3)
    fill_stroke(ctx, None, "#d9b27a", 3)
    star_path(ctx, c + r * 1.05, c - r * 1.32, size * 0.13, size * 0.05, 8)
    fill_stroke(ctx, radial(ctx, c + r * 1.05, c - r * 1.32, 0, c + r * 1.05, c - r * 1.32, size * 0.13,
                            [(0, "#ffffff"), (0.4, "#fff27a"), (1, "#ff8a1a")]))
    return cv.image()


def magic_icon(size):
    """A magic wand bursting with the six pet colours: clears one colour."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    s = size
    ctx.save()
    ctx.translate(s * 0.36, s * 0.66)
    ctx.rotate(-0.8)
    rounded_rect(ctx, -s * 0.06, -s * 0.05, s * 0.56, s * 0.12, s * 0.05)
    fill_stroke(ctx, linear(ctx, 0, -s * 0.05, 0, s * 0.07, [(0, "#7a5cff"), (1, "#3a1f9a")]), INK, 2.4)
    rounded_rect(ctx, -s * 0.06, -s * 0.05, s * 0.14, s * 0.12, s * 0.05)
    fill_stroke(ctx, "#ffffff", INK, 2.0)
    ctx.restore()
    cols = ["#ff9ec0", "#b68cff", "#f2b544", "#e0672a", "#3d64b8", "#6cc63f"]
    cx, cy = s * 0.62, s * 0.36
    for i, col in enumerate(cols):
        a = -math.pi / 2 + i * math.pi / 3
        x, y = cx + s * 0.2 * math.cos(a), cy + s * 0.2 * math.sin(a)
        ellipse(ctx, x, y, s * 0.075, s * 0.075)
        fill_stroke(ctx, col, INK, 1.8)
    star_path(ctx, cx, cy, s * 0.16, s * 0.07, 5, round_=0.3)
    fill_stroke(ctx, radial(ctx, cx, cy, 0, cx, cy, s * 0.16, [(0, "#ffffff"), (1, "#ffd23a")]), INK, 2.2)
    return cv.image()


def axe_icon(size):
    cv = Canvas(size, size)
    ctx = cv.ctx
    s = size
    ctx.save()
    ctx.translate(s * 0.5, s * 0.52)
    ctx.rotate(0.65)
    rounded_rect(ctx, -s * 0.05, -s * 0.4, s * 0.1, s * 0.82, s * 0.05)
    fill_stroke(ctx, linear(ctx, -s * 0.05, 0, s * 0.05, 0, [(0, "#e0a060"), (1, "#9a5a26")]), INK, 2.4)
    ctx.move_to(s * 0.02, -s * 0.36)
    ctx.curve_to(s * 0.3, -s * 0.42, s * 0.36, -s * 0.12, s * 0.34, -s * 0.02)
    ctx.curve_to(s * 0.22, -s * 0.08, s * 0.1, -s * 0.1, s * 0.02, -s * 0.08)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, -s * 0.4, 0, 0, [(0, "#f4f7fb"), (1, "#9aa3b5")]), INK, 2.4)
    ctx.restore()
    return cv.image()


def score_extra_icon(size):
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    star_path(ctx, c, c + 1, size * 0.47, size * 0.3, 8, round_=0.35)
    fill_stroke(ctx, radial(ctx, c, c - 6, 0, c, c, size * 0.5, [(0, "#ffffff"), (0.4, "#ffe45a"), (1, "#ff9a1a")]),
                INK, 2.6)
    img, _ = styled_text("x1.5", int(size * 0.3), "#ffffff", "#ffe9e0", "#b2361e", shadow=False)
    from .canvas import trim
    img = trim(img, 0)
    cv.paste(img, c - img.shape[1] / 2, c - img.shape[0] / 2 + 1)
    return cv.image()


def hand_icon(w, h):
    """A pointing hand whose fingertip is the top-left corner of the picture."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    ctx.save()
    ctx.translate(w * 0.5, h * 0.55)
    ctx.rotate(-0.6)
    s = w
    skin = ("#fff0dc", "#f4c9a0")
    # index finger
    rounded_rect(ctx, -s * 0.1, -s * 0.78, s * 0.2, s * 0.62, s * 0.1)
    fill_stroke(ctx, linear(ctx, -s * 0.1, 0, s * 0.1, 0, skin), INK, 3)
    # fist
    rounded_rect(ctx, -s * 0.26, -s * 0.22, s * 0.56, s * 0.5, s * 0.18)
    fill_stroke(ctx, linear(ctx, 0, -s * 0.22, 0, s * 0.3, skin), INK, 3)
    for i in range(3):
        ctx.move_to(s * (0.1 + i * 0.0), -s * 0.1 + i * s * 0.12)
        ctx.line_to(s * 0.28, -s * 0.1 + i * s * 0.12)
        fill_stroke(ctx, None, alpha(INK, 0.6), 2)
    ellipse(ctx, 0, -s * 0.7, s * 0.06, s * 0.05)
    fill_stroke(ctx, alpha("#ffffff", 0.7))
    # cuff
    rounded_rect(ctx, -s * 0.22, s * 0.24, s * 0.48, s * 0.16, s * 0.06)
    fill_stroke(ctx, linear(ctx, 0, s * 0.24, 0, s * 0.4, BLUE), INK, 3)
    ctx.restore()
    img = cv.image()
    return img


def slot_ring(size):
    """The booster slot of the HUD: a recessed round socket (shown at double scale)."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 1.5
    ellipse(ctx, c, c, r, r)
    fill_stroke(ctx, radial(ctx, c, c + r * 0.3, r * 0.2, c, c, r, [(0, "#8f5a2e"), (0.85, "#5a3214"),
                                                                  (1, "#3a1e0a")]), INK, 1.6)
    ellipse(ctx, c, c + 0.8, r - 2.2, r - 2.2)
    fill_stroke(ctx, None, alpha("#ffe2b0", 0.45), 1.0)
    return cv.image()


def lamp(w, h, bulb):
    """A hanging lamp: cord from the top edge, a socket and a glowing bulb of colour `bulb`."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    cx = w / 2
    ctx.move_to(cx, 0)
    ctx.line_to(cx, h * 0.2)
    fill_stroke(ctx, None, INK, 3)
    rounded_rect(ctx, cx - w * 0.17, h * 0.18, w * 0.34, h * 0.18, 3)
    fill_stroke(ctx, linear(ctx, cx - w * 0.17, 0, cx + w * 0.17, 0, [(0, "#7a8294"), (0.5, "#c9ced8"),
                                                                    (1, "#5d6377")]), INK, 2.4)
    by, br = h * 0.62, w * 0.3
    if bulb is not None:
        ellipse(ctx, cx, by, w * 0.5, w * 0.5)
        ctx.set_source(radial(ctx, cx, by, 0, cx, by, w * 0.5, [(0, alpha(bulb, 0.75)), (1, alpha(bulb, 0))]))
        ctx.fill()
        fillc = radial(ctx, cx - br * 0.3, by - br * 0.4, 0, cx, by, br * 1.2,
                       [(0, "#ffffff"), (0.35, lighten(bulb, 0.5)), (1, bulb)])
    else:
        fillc = radial(ctx, cx - br * 0.3, by - br * 0.4, 0, cx, by, br * 1.2,
                       [(0, "#f0f0f0"), (1, "#9a9a9a")])
    ctx.move_to(cx - br * 0.55, h * 0.36)
    ctx.curve_to(cx - br * 1.25, by - br * 0.2, cx - br * 1.0, by + br * 1.25, cx, by + br * 1.15)
    ctx.curve_to(cx + br * 1.0, by + br * 1.25, cx + br * 1.25, by - br * 0.2, cx + br * 0.55, h * 0.36)
    ctx.close_path()
    fill_stroke(ctx, fillc, INK, 2.6)
    gloss_spot(ctx, cx - br * 0.4, by - br * 0.2, br * 0.22, br * 0.35, 0.8)
    return cv.image()


def ring_burst(size):
    """"last.png": the soft ring that grows where a pet pops or a bomb goes off."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 3
    ctx.arc(c, c, r - 2, 0, 2 * math.pi)
    ctx.set_source(radial(ctx, c, c, r * 0.45, c, c, r + 2, [(0, (1, 1, 0.9, 0)), (0.6, (1, 0.98, 0.8, 0.5)),
                                                            (0.85, (1, 1, 1, 1)), (1, (1, 0.9, 0.5, 0))]))
    ctx.set_line_width(size * 0.5)
    ctx.stroke()
    return cv.image()


def sparkle(size):
    """The particle texture: a soft four-point sparkle on a glow."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    ctx.arc(c, c, c, 0, 2 * math.pi)
    ctx.set_source(radial(ctx, c, c, 0, c, c, c, [(0, (1, 1, 1, 0.9)), (0.25, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    star_path(ctx, c, c, c * 0.95, c * 0.16, 4, rot=0)
    ctx.set_source(radial(ctx, c, c, 0, c, c, c, [(0, (1, 1, 1, 1)), (1, (1, 1, 1, 0.2))]))
    ctx.fill()
    return cv.image()


def log_end(size):
    """"wood.png": a log seen end-on, the tree rings facing the player."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 2
    ellipse(ctx, c, c, r, r)
    fill_stroke(ctx, linear(ctx, 0, 0, 0, size, [(0, "#a8683a"), (1, "#6a3c1c")]), INK, 3.4)
    ellipse(ctx, c, c, r * 0.84, r * 0.84)
    fill_stroke(ctx, radial(ctx, c - r * 0.2, c - r * 0.3, 0, c, c, r * 0.9, [(0, "#ffe2a8"), (1, "#e8b070")]),
                "#8a4b1c", 2.4)
    for k in (0.66, 0.48, 0.3):
        ctx.new_path()
        for i in range(49):
            a = i / 48 * 2 * math.pi
            rr = r * k * (1 + 0.04 * math.sin(a * 3 + k * 10))
            x, y = c + rr * math.cos(a), c + rr * math.sin(a)
            if i == 0:
                ctx.move_to(x, y)
            else:
                ctx.line_to(x, y)
        ctx.close_path()
        fill_stroke(ctx, None, alpha("#b0703a", 0.8), 2.0)
    ellipse(ctx, c + r * 0.04, c - r * 0.02, r * 0.09, r * 0.08)
    fill_stroke(ctx, "#a0602e")
    # a crack and a little sprout for charm
    ctx.move_to(c + r * 0.1, c - r * 0.05)
    ctx.line_to(c + r * 0.5, c - r * 0.35)
    fill_stroke(ctx, None, alpha("#8a4b1c", 0.9), 2.0)
    ctx.move_to(c - r * 0.3, c - r * 0.86)
    ctx.curve_to(c - r * 0.32, c - r * 1.0, c - r * 0.2, c - r * 1.0, c - r * 0.1, c - r * 1.0)
    fill_stroke(ctx, None, "#3f9a1e", 2.4)
    ellipse(ctx, c - r * 0.05, c - r * 1.0 + 1, r * 0.12, r * 0.06, angle=-0.3)
    fill_stroke(ctx, "#7ccf3d", INK, 1.6)
    return cv.image()


def wheel(size):
    """"wheel.png": a wooden cart wheel; it rolls from side to side."""
    cv = Canvas(size, size)
    ctx = cv.ctx
    c = size / 2
    r = size / 2 - 2
    ellipse(ctx, c, c, r, r)
    fill_stroke(ctx, linear(ctx, 0, 0, 0, size, [(0, "#d08a48"), (1, "#8a4b1c")]), INK, 3.4)
    ellipse(ctx, c, c, r * 0.74, r * 0.74)
    fill_stroke(ctx, "#5a3214", INK, 2.4)
    for i in range(6):
        a = i * math.pi / 3
        ctx.move_to(c, c)
        ctx.line_to(c + r * 0.74 * math.cos(a), c + r * 0.74 * math.sin(a))
        fill_stroke(ctx, None, INK, 9)
        ctx.move_to(c, c)
        ctx.line_to(c + r * 0.74 * math.cos(a), c + r * 0.74 * math.sin(a))
        fill_stroke(ctx, None, "#e0a060", 5)
    for i in range(8):
        a = i * math.pi / 4 + 0.4
        ellipse(ctx, c + r * 0.87 * math.cos(a), c + r * 0.87 * math.sin(a), 2.4, 2.4)
        fill_stroke(ctx, "#c9ced8", INK, 1.2)
    soft_ball(ctx, c, c, r * 0.2, r * 0.2, "#c9ced8", INK, 2.4, gloss=0.6)
    return cv.image()


def badge(w, h, colors, draw, price=None):
    """Icon for the out-of-moves buttons: a symbol and, below it, a coin with the price."""
    cv = Canvas(w, h)
    ctx = cv.ctx
    draw(ctx, w, h)
    if price:
        img, _ = styled_text(price, int(h * 0.26), "#ffffff", "#ffe9a0", INK, shadow=False)
        from .canvas import trim
        img = trim(img, 0)
        ci = coin(int(h * 0.3))
        tw = ci.shape[1] + 2 + img.shape[1]
        x0 = (w - tw) / 2
        cv.paste(ci, x0, h - ci.shape[0] - 1)
        cv.paste(img, x0 + ci.shape[1] + 2, h - img.shape[0] - 2 - (ci.shape[0] - img.shape[0]) / 2)
    return cv.image()


def draw_key(ctx, w, h):
    s = h * 0.62
    cx, cy = w / 2, s * 0.55
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-0.5)
    ellipse(ctx, -s * 0.35, 0, s * 0.28, s * 0.28)
    ellipse(ctx, -s * 0.35, 0, s * 0.12, s * 0.12)
    ctx.set_fill_rule(1)
    fill_stroke(ctx, linear(ctx, 0, -s * 0.3, 0, s * 0.3, [(0, "#fff27a"), (1, "#f0a010")]), INK, 2.6)
    ctx.set_fill_rule(0)
    ctx.move_to(-s * 0.08, -s * 0.07)
    ctx.line_to(s * 0.62, -s * 0.07)
    ctx.line_to(s * 0.62, s * 0.22)
    ctx.line_to(s * 0.5, s * 0.22)
    ctx.line_to(s * 0.5, s * 0.07)
    ctx.line_to(s * 0.36, s * 0.07)
    ctx.line_to(s * 0.36, s * 0.2)
    ctx.line_to(s * 0.24, s * 0.2)
    ctx.line_to(s * 0.24, s * 0.07)
    ctx.line_to(-s * 0.08, s * 0.07)
    ctx.close_path()
    fill_stroke(ctx, linear(ctx, 0, -s * 0.07, 0, s * 0.22, [(0, "#fff27a"), (1, "#f0a010")]), INK, 2.4)
    ctx.restore()


def draw_text_symbol(text, colors):
    def d(ctx, w, h):
        img, _ = styled_text(text, int(h * 0.5), colors[0], colors[1], INK, shadow=False)
        from .canvas import trim, surface_from_image
        img = trim(img, 0)
        ctx.set_source_surface(surface_from_image(img), (w - img.shape[1]) / 2, h * 0.34 - img.shape[0] / 2)
        ctx.paint()
    return d


def draw_clock(ctx, w, h):
    cx, cy, r = w * 0.3, h * 0.36, h * 0.28
    ellipse(ctx, cx, cy, r, r)
    fill_stroke(ctx, "#ffffff", INK, 2.6)
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy - r * 0.65)
    ctx.move_to(cx, cy)
    ctx.line_to(cx + r * 0.5, cy)
    fill_stroke(ctx, None, INK, 2.6)
    img, _ = styled_text("+15s", int(h * 0.36), "#9bf0ff", "#2a9ad0", INK, shadow=False)
    from .canvas import trim, surface_from_image
    img = trim(img, 0)
    ctx.set_source_surface(surface_from_image(img), w * 0.62 - img.shape[1] / 2, cy - img.shape[0] / 2)
    ctx.paint()


COLORS = dict(green=GREEN, orange=ORANGE, blue=BLUE, red=RED, purple=PURPLE, yellow=YELLOW, grey=GREY)
