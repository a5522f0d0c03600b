"""CONTACT_SHEET.png: every sprite frame with its name, grouped by sheet, and the armatures posed."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from .armature import render_pose
from .canvas import composite, scale_image

CELL_W, CELL_H, THUMB_H = 150, 140, 112
COLS = 12
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
HEAD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def _thumb(img, w, h):
    ih, iw = img.shape[:2]
    f = min(w / iw, h / ih, 1.0)
    return scale_image(img, f) if f < 1.0 else img


def contact_sheet(sheets, armatures):
    """sheets: list of (sheet name, {frame: RGBA}); armatures: list of Armature."""
    small = ImageFont.truetype(LABEL_FONT, 10)
    head = ImageFont.truetype(HEAD_FONT, 18)
    blocks = []
    for sheet_name, frames in sheets:
        names = sorted(frames)
        rows = (len(names) + COLS - 1) // COLS
        blocks.append(("sheet", sheet_name, names, frames, rows))
    pose_rows = (len(armatures) + 5) // 6
    height = 20
    for b in blocks:
        height += 34 + b[4] * CELL_H
    height += 34 + pose_rows * 230 + 20
    width = COLS * CELL_W + 20
    out = np.zeros((height, width, 4), dtype=np.uint8)
    out[...] = (236, 232, 226, 255)
    # checker behind thumbnails so white art shows
    y = 20
    labels = []
    for _, sheet_name, names, frames, rows in blocks:
        labels.append((10, y + 6, sheet_name + ".plist", head))
        y += 34
        for i, n in enumerate(names):
            cx = 10 + (i % COLS) * CELL_W
            cy = y + (i // COLS) * CELL_H
            out[cy + 2:cy + 2 + THUMB_H, cx + 2:cx + CELL_W - 2] = (205, 200, 192, 255)
            t = _thumb(frames[n], CELL_W - 8, THUMB_H - 4)
            composite(out, t, cx + (CELL_W - t.shape[1]) // 2, cy + 2 + (THUMB_H - t.shape[0]) // 2)
            h, w = frames[n].shape[:2]
            labels.append((cx + 3, cy + THUMB_H + 4, "%s %dx%d" % (n, w, h), small))
        y += rows * CELL_H
    labels.append((10, y + 6, "armatures (normal, selected, preselected)", head))
    y += 34
    for i, arm in enumerate(armatures):
        cx = 10 + (i % 6) * (CELL_W * 2)
        cy = y + (i // 6) * 230
        j = arm.to_json()
        for k, mv in enumerate(("normal", "selected", "preselected")):
            if mv not in j["movements"]:
                continue
            img = render_pose(j, arm.frames, mv, j["movements"][mv]["duration"] * 0.3, 0.6, pad=14)
            composite(out, img, cx + k * 92 - 8, cy + (k % 2) * 40)
        labels.append((cx + 3, cy + 212, arm.name, small))
    im = Image.fromarray(out, "RGBA")
    d = ImageDraw.Draw(im)
    for x, yy, text, f in labels:
        d.text((x, yy), text, font=f, fill=(60, 40, 20, 255))
    return np.asarray(im.convert("RGB"))
