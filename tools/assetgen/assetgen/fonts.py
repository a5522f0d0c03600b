"""Bitmap fonts (AngelCode BMFont text format) with pre-coloured glyphs, and the TrueType font.

All three bitmap fonts are rendered from Comfortaa Bold (fonts-comfortaa, SIL Open Font
License): a rounded, friendly face. Metrics are in pixels of the page; the game shows them at
half size in points times its own label scale.
"""
import shutil

from PIL import ImageFont

from .canvas import FONT_ROUNDED, INK, bbox, save_png, styled_text
from .packer import pack

SIZE = 48          # pixel size of the face: about a 60-pixel line with the outline
CHARS = [chr(c) for c in range(32, 127)]

STYLES = {
    # name: (top colour, bottom colour, outline, outline width)
    "font_yellow": ("#fff27a", "#ff9a1a", INK, 4),
    "font_white": ("#ffffff", "#e6edf7", INK, 4),
    "font_button": ("#ffffff", "#ffe2a6", "#7a3e12", 4),
}

COMFORTAA_LICENSE = "/usr/share/doc/fonts-comfortaa/copyright"
TTF_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
TTF_LICENSE = "/usr/share/doc/fonts-dejavu-core/copyright"


def build_font(name, top, bottom, outline, stroke):
    f = ImageFont.truetype(FONT_ROUNDED, SIZE)
    ascent, descent = f.getmetrics()
    cap_top = f.getbbox("H")[1]
    glyphs, offsets = {}, {}
    for ch in CHARS:
        if ch == " ":
            continue
        img, (dx, dy) = styled_text(ch, SIZE, top, bottom, outline, stroke, shadow=True,
                                    grad_range=(cap_top, ascent))
        x0, y0, x1, y1 = bbox(img)
        glyphs["%03d" % ord(ch)] = img[y0:y1, x0:x1].copy()
        offsets[ord(ch)] = (dx + x0, dy + y0)
    page, rects = pack(glyphs)
    pad_y = stroke  # outlines reach above the ascender line
    line_height = ascent + descent + stroke * 2
    base = ascent + pad_y
    lines = []
    lines.append('info face="Comfortaa Bold" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 '
                 'aa=1 padding=0,0,0,0 spacing=2,2 outline=%d' % (SIZE, stroke))
    lines.append("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
                 % (line_height, base, page.shape[1], page.shape[0]))
    lines.append('page id=0 file="%s.png"' % name)
    lines.append("chars count=%d" % len(CHARS))
    extra = int(round(stroke * 0.75))
    for ch in CHARS:
        code = ord(ch)
        adv = int(round(f.getlength(ch))) + extra
        if ch == " ":
            lines.append("char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15" % adv)
            continue
        x, y, w, h = rects["%03d" % code]
        dx, dy = offsets[code]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (code, x, y, w, h, dx, dy + pad_y, adv))
    kerns = []
    letters = [c for c in CHARS if c != " "]
    single = {c: f.getlength(c) for c in letters}
    for a in letters:
        for b in letters:
            k = int(round(f.getlength(a + b) - single[a] - single[b]))
            if k != 0:
                kerns.append((ord(a), ord(b), k))
    lines.append("kernings count=%d" % len(kerns))
    for a, b, k in kerns:
        lines.append("kerning first=%d second=%d amount=%d" % (a, b, k))
    return "\n".join(lines) + "\n", page


def write_all(pack_):
    for name in sorted(STYLES):
        text, page = build_font(name, *STYLES[name])
        with open(pack_.path("hd", name + ".fnt"), "w", encoding="ascii", newline="\n") as fh:
            fh.write(text)
        save_png(page, pack_.path("hd", name + ".png"))
    shutil.copyfile(COMFORTAA_LICENSE, pack_.path("hd", "fonts-comfortaa-LICENSE.txt"))
    shutil.copyfile(TTF_SOURCE, pack_.path("fonts", "myriadprobold.ttf"))
    shutil.copyfile(TTF_LICENSE, pack_.path("fonts", "myriadprobold-LICENSE.txt"))
    with open(pack_.path("fonts", "README.txt"), "w", encoding="ascii") as fh:
        fh.write("myriadprobold.ttf is DejaVu Sans Bold from the Debian package fonts-dejavu-core,\n"
                 "copied unmodified under the file name the game loads. Its licence is\n"
                 "myriadprobold-LICENSE.txt (the package's copyright file).\n")
