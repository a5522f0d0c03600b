"""Sprite-sheet packing and the sheet property list.

Frames are packed unrotated and untrimmed with a 2-pixel gap, by a skyline bottom-left packer
that visits frames in a fixed order (tallest first, then by name), so the same frames always
give the same sheet.
"""
import os
import plistlib

import numpy as np

from .canvas import save_png

PADDING = 2
MAX_SIZE = 4096


def _skyline_pack(sizes, width):
    """sizes: list of (name, w, h) -> dict name -> (x, y), total height; None when it cannot fit."""
    sky = [(0, width, 0)]  # segments (x, w, y)
    placed = {}
    for name, w, h in sizes:
        ww, hh = w + PADDING, h + PADDING
        if ww > width:
            return None
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + ww > width:
                break
            # height needed over the span
            y = 0
            span = 0
            j = i
            while span < ww and j < len(sky):
                y = max(y, sky[j][2])
                span = sky[j][0] + sky[j][1] - x
                j += 1
            if span < ww:
                continue
            if best is None or (y + hh, x) < (best[0] + best[2], best[1]):
                best = (y, x, hh, i)
        if best is None:
            return None
        y, x, hh, i = best
        placed[name] = (x, y)
        # raise the skyline
        new = []
        for (sx, sw, sy) in sky:
            ex = sx + sw
            if ex <= x or sx >= x + ww:
                new.append((sx, sw, sy))
                continue
            if sx < x:
                new.append((sx, x - sx, sy))
            if ex > x + ww:
                new.append((x + ww, ex - (x + ww), sy))
        new.append((x, ww, y + hh))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    height = max((placed[n][1] + h for n, w, h in sizes), default=0)
    return placed, height


def pack(frames):
    """frames: dict name -> RGBA array. Returns (sheet array, dict name -> (x, y, w, h))."""
    sizes = sorted(((n, img.shape[1], img.shape[0]) for n, img in frames.items()),
                   key=lambda s: (-s[2], -s[1], s[0]))
    best = None
    for width in (256, 512, 1024, 2048, 4096):
        res = _skyline_pack(sizes, width)
        if res is None:
            continue
        placed, height = res
        height = (height + 3) // 4 * 4
        if height > MAX_SIZE:
            continue
        area = width * max(height, 1)
        # prefer squarish sheets of similar area
        key = (max(width, height), area)
        if best is None or key < best[0]:
            best = (key, width, height, placed)
    if best is None:
        raise ValueError("frames do not fit in a %d sheet" % MAX_SIZE)
    _, width, height, placed = best
    sheet = np.zeros((height, width, 4), dtype=np.uint8)
    rects = {}
    for name, w, h in sizes:
        x, y = placed[name]
        sheet[y:y + h, x:x + w] = frames[name]
        rects[name] = (x, y, w, h)
    return sheet, rects


def sheet_plist(rects, texture_name, size):
    frames = {}
    for name in sorted(rects):
        x, y, w, h = rects[name]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceSize": "{%d,%d}" % (w, h),
        }
    return {
        "frames": frames,
        "metadata": {
            "format": 2,
            "textureFileName": texture_name,
            "size": "{%d,%d}" % size,
        },
    }


def write_plist(obj, path):
    with open(path, "wb") as f:
        plistlib.dump(obj, f, fmt=plistlib.FMT_XML, sort_keys=True)


def write_sheet(frames, out_dir, plist_name, texture_name):
    """Packs frames into out_dir/texture_name and writes out_dir/plist_name; returns the rects."""
    sheet, rects = pack(frames)
    save_png(sheet, os.path.join(out_dir, texture_name))
    write_plist(sheet_plist(rects, texture_name, (sheet.shape[1], sheet.shape[0])),
                os.path.join(out_dir, plist_name))
    return rects, sheet
