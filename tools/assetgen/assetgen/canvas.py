"""Drawing helpers shared by every picture: Cairo surfaces, colours, soft shading and text.

All pictures are drawn in pixels of the 768-wide art (one pixel is two points in the game).
A `Canvas` wraps a Cairo ARGB surface; `Canvas.image()` returns an RGBA numpy array with
straight (not premultiplied) alpha, which is what every writer of this package takes.
"""
import math

import cairo
import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_ROUNDED = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"

# The studio palette: one outline colour for the whole game, warm cream panels, candy buttons.
INK = "#4a2a12"          # outline of every UI element and label
CREAM_TOP = "#fff8e4"
CREAM_BOTTOM = "#ffe3a6"
WOOD = "#c97a36"
WOOD_DARK = "#8a4b1c"
GREEN = ("#9be35a", "#3f9a1e")
ORANGE = ("#ffc94a", "#f07c1a")
BLUE = ("#7fd6ff", "#2a7fd0")
RED = ("#ff8a6e", "#d0362c")
PURPLE = ("#c68bff", "#7a3fc0")
YELLOW = ("#fff27a", "#ffae1a")
GREY = ("#e4e0da", "#9c958c")


def rgb(color):
    """'#rrggbb' or an (r, g, b[, a]) tuple of 0..1 floats -> (r, g, b, a) floats."""
    if isinstance(color, str):
        c = color.lstrip("#")
        vals = [int(c[i:i + 2], 16) / 255.0 for i in range(0, len(c), 2)]
        if len(vals) == 3:
            vals.append(1.0)
        return tuple(vals)
    if len(color) == 3:
        return (color[0], color[1], color[2], 1.0)
    return tuple(color)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def alpha(c, a):
    r, g, b, _ = rgb(c)
    return (r, g, b, a)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_antialias(cairo.ANTIALIAS_BEST)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    def image(self):
        """RGBA uint8 array, straight alpha."""
        self.surface.flush()
        buf = np.frombuffer(self.surface.get_data(), dtype=np.uint8)
        buf = buf.reshape(self.h, self.surface.get_stride() // 4, 4)[:, :self.w, :]
        b, g, r, a = (buf[..., i].astype(np.float32) for i in range(4))
        out = np.zeros((self.h, self.w, 4), dtype=np.uint8)
        nz = a > 0
        for i, ch in enumerate((r, g, b)):
            v = np.zeros_like(ch)
            v[nz] = np.clip(ch[nz] * 255.0 / a[nz] + 0.5, 0, 255)
            out[..., i] = v.astype(np.uint8)
        out[..., 3] = a.astype(np.uint8)
        return out

    def paste(self, img, x, y, opacity=1.0):
        """Draws an RGBA array (straight alpha) with its top-left corner at (x, y)."""
        surf = surface_from_image(img)
        self.ctx.save()
        self.ctx.set_source_surface(surf, x, y)
        self.ctx.paint_with_alpha(opacity)
        self.ctx.restore()


def surface_from_image(img):
    h, w = img.shape[:2]
    a = img[..., 3].astype(np.float32) / 255.0
    data = np.zeros((h, w, 4), dtype=np.uint8)
    for i, src in enumerate((2, 1, 0)):
        data[..., i] = (img[..., src].astype(np.float32) * a + 0.5).astype(np.uint8)
    data[..., 3] = img[..., 3]
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    padded = np.zeros((h, stride // 4, 4), dtype=np.uint8)
    padded[:, :w] = data
    surf = cairo.ImageSurface.create_for_data(bytearray(padded.tobytes()), cairo.FORMAT_ARGB32, w, h, stride)
    return surf


# ---------------------------------------------------------------------------------------------
# Paths

def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2, round_=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if round_ <= 0:
        ctx.move_to(*pts[0])
        for p in pts[1:]:
            ctx.line_to(*p)
        ctx.close_path()
        return
    # soften the corners with quadratic-looking curves through the mid points
    n = len(pts)
    mids = [((pts[i][0] + pts[(i + 1) % n][0]) / 2, (pts[i][1] + pts[(i + 1) % n][1]) / 2) for i in range(n)]
    ctx.move_to(*mids[-1])
    for i in range(n):
        p = pts[i]
        m0 = mids[i - 1]
        m1 = mids[i]
        c0 = (m0[0] + (p[0] - m0[0]) * (1 - round_), m0[1] + (p[1] - m0[1]) * (1 - round_))
        c1 = (m1[0] + (p[0] - m1[0]) * (1 - round_), m1[1] + (p[1] - m1[1]) * (1 - round_))
        ctx.line_to(*c0)
        ctx.curve_to(p[0], p[1], p[0], p[1], *c1)
        ctx.line_to(*m1)
    ctx.close_path()


def heart_path(ctx, cx, cy, s):
    ctx.move_to(cx, cy + s * 0.9)
    ctx.curve_to(cx - s * 1.4, cy - s * 0.1, cx - s * 0.7, cy - s * 1.1, cx, cy - s * 0.45)
    ctx.curve_to(cx + s * 0.7, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9)
    ctx.close_path()


# ---------------------------------------------------------------------------------------------
# Fills

def linear(ctx, x0, y0, x1, y1, stops):
    """stops: [(t, colour)] or a (from colour, to colour) pair."""
    if len(stops) == 2 and isinstance(stops[0], str):
        stops = [(0, stops[0]), (1, stops[1])]
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *rgb(c))
    return g


def radial(ctx, cx0, cy0, r0, cx1, cy1, r1, stops):
    g = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *rgb(c))
    return g


def fill_stroke(ctx, fill, stroke=None, width=0.0, preserve=False):
    """Fills the current path with a colour or pattern, then strokes it (outline on top)."""
    if isinstance(fill, (str, tuple)):
        ctx.set_source_rgba(*rgb(fill))
    elif fill is not None:
        ctx.set_source(fill)
    if fill is not None:
        ctx.fill_preserve()
    if stroke is not None and width > 0:
        ctx.set_source_rgba(*rgb(stroke))
        ctx.set_line_width(width)
        ctx.stroke_preserve()
    if not preserve:
        ctx.new_path()


def soft_ball(ctx, cx, cy, rx, ry, base, outline=None, width=3.0, light=0.45, shade=0.28, gloss=0.55):
    """The game's signature shading: a lit ball with a dark rim, a bounce light and a gloss spot."""
    r = max(rx, ry)
    ellipse(ctx, cx, cy, rx, ry)
    g = radial(ctx, cx - rx * 0.35, cy - ry * 0.45, r * 0.05, cx, cy, r * 1.15,
               [(0.0, lighten(base, light)), (0.55, base), (1.0, darken(base, shade))])
    fill_stroke(ctx, g, preserve=True)
    ctx.save()
    ctx.clip()
    # bounce light along the lower rim
    ellipse(ctx, cx + rx * 0.1, cy + ry * 0.95, rx * 0.75, ry * 0.32)
    ctx.set_source(radial(ctx, cx, cy + ry * 0.95, 0, cx, cy + ry * 0.95, rx * 0.8,
                          [(0, alpha(lighten(base, 0.3), 0.35)), (1, alpha(base, 0.0))]))
    ctx.fill()
    ctx.restore()
    if outline is not None:
        ellipse(ctx, cx, cy, rx, ry)
        fill_stroke(ctx, None, outline, width)
    if gloss > 0:
        gloss_spot(ctx, cx - rx * 0.38, cy - ry * 0.5, rx * 0.32, ry * 0.2, gloss, angle=-0.5)


def gloss_spot(ctx, cx, cy, rx, ry, strength=0.6, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(ctx, cx, cy, 0, cx, cy, max(rx, ry),
                          [(0, (1, 1, 1, strength)), (0.6, (1, 1, 1, strength * 0.6)), (1, (1, 1, 1, 0))]))
    ctx.fill()


def candy_fill(ctx, x, y, w, h, colors, outline=INK, width=3.0, radius=None, lip=0.0, gloss=True):
    """A rounded candy slab: gradient face, darker lip under it, outline, glossy top band."""
    top, bottom = colors
    if radius is None:
        radius = min(w, h) * 0.35
    if lip > 0:
        rounded_rect(ctx, x, y + lip, w, h - lip, radius)
        fill_stroke(ctx, darken(bottom, 0.25))
    face_h = h - lip
    rounded_rect(ctx, x, y, w, face_h, radius)
    fill_stroke(ctx, linear(ctx, 0, y, 0, y + face_h, [(0, top), (1, bottom)]))
    if gloss:
        ctx.save()
        rounded_rect(ctx, x, y, w, face_h, radius)
        ctx.clip()
        rounded_rect(ctx, x + w * 0.06, y + face_h * 0.06, w * 0.88, face_h * 0.42, radius * 0.8)
        ctx.set_source(linear(ctx, 0, y, 0, y + face_h * 0.5, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.05))]))
        ctx.fill()
        ctx.restore()
    rounded_rect(ctx, x, y, w, h, radius)
    fill_stroke(ctx, None, outline, width)


# ---------------------------------------------------------------------------------------------
# Text

_font_cache = {}


def font(size, path=FONT_ROUNDED):
    key = (path, int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, int(size))
    return _font_cache[key]


def text_mask(text, size, stroke=0, path=FONT_ROUNDED):
    """Greyscale masks of the glyph fill and of fill+outline, and the offset of the ink box."""
    f = font(size, path)
    l, t, r, b = f.getbbox(text, stroke_width=stroke)
    w, h = r - l + 4, b - t + 4
    fill = Image.new("L", (w, h), 0)
    ImageDraw.Draw(fill).text((2 - l, 2 - t), text, font=f, fill=255)
    full = Image.new("L", (w, h), 0)
    ImageDraw.Draw(full).text((2 - l, 2 - t), text, font=f, fill=255, stroke_width=stroke, stroke_fill=255)
    return np.asarray(fill, dtype=np.float32) / 255.0, np.asarray(full, dtype=np.float32) / 255.0, (l - 2, t - 2)


def styled_text(text, size, top, bottom, outline=INK, stroke=None, shadow=True, shine=True, path=FONT_ROUNDED,
                grad_range=None):
    """Game-label text: vertical gradient fill, thick outline, soft drop shadow, a shine band.

    Returns (RGBA array, (dx, dy)) where (dx, dy) is the array's top-left relative to the pen
    origin of the text's top line (the font's ascender line)."""
    if stroke is None:
        stroke = max(2, int(round(size * 0.09)))
    fill, full, (ox, oy) = text_mask(text, size, stroke, path)
    pad = stroke + 4 if shadow else 2
    h, w = fill.shape
    H, W = h + pad * 2, w + pad * 2
    canvas = np.zeros((H, W, 4), dtype=np.float32)

    def place(mask, dx=0, dy=0):
        m = np.zeros((H, W), dtype=np.float32)
        m[pad + dy:pad + dy + h, pad + dx:pad + dx + w] = mask
        return m

    def over(dst, color, mask):
        c = np.array(color[:3], dtype=np.float32)
        a = mask * color[3]
        out_a = a + dst[..., 3] * (1 - a)
        for i in range(3):
            num = c[i] * a + dst[..., i] * dst[..., 3] * (1 - a)
            dst[..., i] = np.where(out_a > 0, num / np.maximum(out_a, 1e-6), 0)
        dst[..., 3] = out_a

    if shadow:
        sh = Image.fromarray((place(full, 0, max(2, stroke // 2 + 1)) * 255).astype(np.uint8))
        sh = np.asarray(sh.filter(ImageFilter.GaussianBlur(max(1, stroke * 0.6))), dtype=np.float32) / 255.0
        over(canvas, (0, 0, 0, 0.35), sh)
    over(canvas, rgb(outline), place(full))
    fm = place(fill)
    ys = np.linspace(0, 1, H, dtype=np.float32)[:, None]
    t0, t1 = rgb(top), rgb(bottom)
    # gradient across the ink height only
    ink_rows = np.where(fm.max(axis=1) > 0)[0]
    y0, y1 = (ink_rows[0], ink_rows[-1]) if len(ink_rows) else (0, H - 1)
    if grad_range is not None:
        # the same gradient for every glyph of a font: rows measured from the line's top
        y0, y1 = grad_range[0] - (oy - pad), grad_range[1] - (oy - pad)
    t = np.clip((np.arange(H, dtype=np.float32) - y0) / max(1, y1 - y0), 0, 1)[:, None]
    grad = np.zeros((H, W, 4), dtype=np.float32)
    for i in range(3):
        grad[..., i] = t0[i] + (t1[i] - t0[i]) * t
    grad[..., 3] = 1.0
    a = fm
    out_a = a + canvas[..., 3] * (1 - a)
    for i in range(3):
        num = grad[..., i] * a + canvas[..., i] * canvas[..., 3] * (1 - a)
        canvas[..., i] = np.where(out_a > 0, num / np.maximum(out_a, 1e-6), 0)
    canvas[..., 3] = out_a
    if shine:
        band = np.clip(1.0 - np.abs((np.arange(H) - (y0 + (y1 - y0) * 0.28)) / max(1.0, (y1 - y0) * 0.16)), 0, 1)
        over(canvas, (1, 1, 1, 0.45), fm * band[:, None].astype(np.float32))
    del ys
    img = np.clip(canvas * 255 + 0.5, 0, 255).astype(np.uint8)
    img[..., 3] = np.clip(canvas[..., 3] * 255 + 0.5, 0, 255).astype(np.uint8)
    return img, (ox - pad, oy - pad)


def label_picture(text, size, colors=YELLOW, outline=INK, stroke=None, pad=4):
    """A stand-alone label picture (for "lb_*.png"), trimmed to its ink with a small margin."""
    img, _ = styled_text(text, size, colors[0], colors[1], outline, stroke)
    return trim(img, pad)


def trim(img, pad=2):
    a = img[..., 3]
    ys, xs = np.where(a > 0)
    if len(xs) == 0:
        return img
    y0, y1 = max(0, ys.min() - pad), min(img.shape[0], ys.max() + 1 + pad)
    x0, x1 = max(0, xs.min() - pad), min(img.shape[1], xs.max() + 1 + pad)
    out = np.zeros((y1 - y0 + 0, x1 - x0, 4), dtype=np.uint8)
    out[:] = img[y0:y1, x0:x1]
    return out


def bbox(img):
    a = img[..., 3]
    ys, xs = np.where(a > 0)
    if len(xs) == 0:
        return (0, 0, img.shape[1], img.shape[0])
    return (int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1)


def fit_center(img, w, h):
    """Places an RGBA array centred on a transparent w x h array (cropping if larger)."""
    out = np.zeros((h, w, 4), dtype=np.uint8)
    ih, iw = img.shape[:2]
    x, y = (w - iw) // 2, (h - ih) // 2
    sx0, sy0 = max(0, -x), max(0, -y)
    dx0, dy0 = max(0, x), max(0, y)
    cw, ch = min(iw - sx0, w - dx0), min(ih - sy0, h - dy0)
    out[dy0:dy0 + ch, dx0:dx0 + cw] = img[sy0:sy0 + ch, sx0:sx0 + cw]
    return out


def scale_image(img, factor):
    h, w = img.shape[:2]
    im = Image.fromarray(img, "RGBA")
    nw, nh = max(1, int(round(w * factor))), max(1, int(round(h * factor)))
    # resize in premultiplied space so edges stay clean
    arr = np.asarray(im, dtype=np.float32)
    a = arr[..., 3:4] / 255.0
    pm = np.concatenate([arr[..., :3] * a, arr[..., 3:4]], axis=2)
    chans = [np.asarray(Image.fromarray(pm[..., i].astype(np.float32), "F").resize((nw, nh), Image.LANCZOS))
             for i in range(4)]
    out = np.stack(chans, axis=2)
    out = np.clip(out, 0, 255)
    aa = out[..., 3:4] / 255.0
    rgbv = np.where(aa > 0, out[..., :3] / np.maximum(aa, 1e-6), 0)
    res = np.concatenate([np.clip(rgbv, 0, 255), out[..., 3:4]], axis=2)
    return (res + 0.5).astype(np.uint8)


def flip_x(img):
    return img[:, ::-1].copy()


def composite(dst, src, x, y):
    """Alpha-composites src over dst (both RGBA uint8, straight alpha) at (x, y); returns dst."""
    H, W = dst.shape[:2]
    h, w = src.shape[:2]
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(W, x + w), min(H, y + h)
    if x1 <= x0 or y1 <= y0:
        return dst
    s = src[y0 - y:y1 - y, x0 - x:x1 - x].astype(np.float32) / 255.0
    d = dst[y0:y1, x0:x1].astype(np.float32) / 255.0
    sa, da = s[..., 3:4], d[..., 3:4]
    oa = sa + da * (1 - sa)
    oc = np.where(oa > 0, (s[..., :3] * sa + d[..., :3] * da * (1 - sa)) / np.maximum(oa, 1e-6), 0)
    dst[y0:y1, x0:x1] = (np.concatenate([oc, oa], axis=2) * 255 + 0.5).astype(np.uint8)
    return dst


def save_png(img, path):
    """Writes RGBA (or RGB) arrays as PNG with fixed settings and no metadata."""
    mode = "RGBA" if img.shape[2] == 4 else "RGB"
    Image.fromarray(img, mode).save(path, format="PNG", optimize=False, compress_level=9)
