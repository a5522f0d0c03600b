#!/usr/bin/env python3
"""Faults the resource-name check must catch, each shown on a tiny pack built in a temp folder.

    python3 tests/resources/test_check_resource_names.py
"""
import io
import json
import os
import plistlib
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resource_names as crn  # noqa: E402


def tiny_png(w, h):
    raw = b"".join(b"\x00" + b"\x00\x00\x00\x00" * w for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def armature(frame="pig_body.png", bones=None):
    bones = bones or [{"name": "body", "parent": "", "frame": frame, "x": 0, "y": 0, "rotation": 0,
                       "scaleX": 1, "scaleY": 1, "opacity": 255, "z": 0}]
    moves = {m: {"duration": 1.0, "loop": True, "keys": {"body": [{"t": 0}, {"t": 1.0}]}}
             for m in ("normal", "selected", "preselected")}
    return {"armatures": {"PigAnim": {"size": [300, 300], "bones": bones, "movements": moves}}}


ANIM_XML = ('<?xml version="1.0" encoding="UTF-8"?><root><plists><plist>sheet.plist</plist></plists>'
            '<animations><animation><name>anim_coin</name><delay>0.1</delay><flipX>false</flipX>'
            '<flipY>false</flipY><spriteFrame>%s</spriteFrame></animation></animations></root>')


class Fixture:
    """A repo with Resources/ (one 64x64 sheet, a sound, an armature, an animation) and sources."""

    def __init__(self, tmp, frames=None, source="", arm=None, anim_frame="coin_anim_0.png", required=()):
        self.repo = tmp
        res = os.path.join(tmp, "Resources")
        for d in ("hd", "anims", "sounds"):
            os.makedirs(os.path.join(res, d), exist_ok=True)
        frames = frames or {"pig_body.png": "{{0,0},{32,32}}", "coin_anim_0.png": "{{32,0},{16,16}}"}
        sheet = {"frames": {n: {"frame": r, "offset": "{0,0}", "rotated": False, "sourceSize": "{1,1}"}
                            for n, r in frames.items()},
                 "metadata": {"format": 2, "textureFileName": "sheet.png", "size": "{64,64}"}}
        with open(os.path.join(res, "hd", "sheet.plist"), "wb") as f:
            plistlib.dump(sheet, f)
        with open(os.path.join(res, "hd", "sheet.png"), "wb") as f:
            f.write(tiny_png(64, 64))
        with open(os.path.join(res, "sounds", "select_1.mp3"), "wb") as f:
            f.write(b"\xff\xfb")
        with open(os.path.join(res, "anims", "PigAnim.ExportJson"), "w") as f:
            json.dump(arm or armature(), f)
        with open(os.path.join(res, "hd", "anim_coin.xml"), "w") as f:
            f.write(ANIM_XML % anim_frame)
        os.makedirs(os.path.join(tmp, "Classes"), exist_ok=True)
        with open(os.path.join(tmp, "Classes", "Game.cpp"), "w") as f:
            f.write(source)
        self.required = None
        if required:
            self.required = os.path.join(tmp, "required.txt")
            with open(self.required, "w") as f:
                f.write("# names\n" + "\n".join(required) + "\n")

    def run(self):
        out = io.StringIO()
        rc = crn.run(self.repo, self.required, out)
        return rc, out.getvalue()


class CheckResourceNames(unittest.TestCase):
    def check(self, expect_ok, needle=None, **kw):
        with tempfile.TemporaryDirectory() as tmp:
            rc, text = Fixture(tmp, **kw).run()
        self.assertEqual(rc, 0 if expect_ok else 1, text)
        if needle:
            self.assertIn(needle, text)

    def test_source_literals(self):
        cases = [
            ("frame of a sheet", 'auto s = Sprite("pig_body.png");\n', True, None),
            ("file found through the search paths", 'load("sheet.plist"); play("sounds/select_1.mp3");\n', True, None),
            ("typo in a frame name", 'int a;\nauto s = Sprite("pig_bdy.png");\n', False, "Game.cpp:2: 'pig_bdy.png'"),
            ("sound in the wrong folder", 'play("select_1.mp3");\n', False, "'select_1.mp3'"),
            ("format that matches a file", 'fmt("sounds/select_%d.mp3", n);\n', True, None),
            ("format that matches nothing", 'fmt("map_%d.jpg", n);\n', False, "'map_%d.jpg'"),
            ("literal in a comment", '// Sprite("old.png")\n/* "gone.mp3" */\n', True, None),
            ("marked as not a resource", 'save("shot.png"); // resource-check: ignore\n', True, None),
            ("escaped quotes do not end a literal", 'log("say \\"hi\\""); s("nope.png");\n', False, "'nope.png'"),
        ]
        for name, src, ok, needle in cases:
            with self.subTest(name):
                self.check(ok, needle, source=src)

    def test_pack_structure(self):
        child_first = [
            {"name": "eyes", "parent": "body", "frame": "pig_body.png", "z": 1},
            {"name": "body", "parent": "", "frame": "pig_body.png", "z": 0},
        ]
        cases = [
            ("armature bone with a missing frame", dict(arm=armature("pig_bodyy.png")), "missing frame pig_bodyy.png"),
            ("armature bone before its parent", dict(arm=armature(bones=child_first)), "comes before its parent"),
            ("animation with a missing frame", dict(anim_frame="coin_anim_9.png"), "coin_anim_9.png"),
            ("frame outside its texture", dict(frames={"pig_body.png": "{{40,40},{32,32}}",
                                                       "coin_anim_0.png": "{{0,0},{8,8}}"}), "outside"),
            ("required name missing", dict(required=["pig_body.png", "sounds/blast.mp3"]), "'sounds/blast.mp3'"),
        ]
        for name, kw, needle in cases:
            with self.subTest(name):
                self.check(False, needle, **kw)

    def test_complete_pack_passes(self):
        self.check(True, required=["pig_body.png", "sheet.plist", "sounds/select_1.mp3", "PigAnim.ExportJson"])

    def test_generated_pack_passes(self):
        repo = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
        out = io.StringIO()
        rc = crn.run(repo, os.path.join(os.path.dirname(os.path.abspath(__file__)), "required_names.txt"), out)
        self.assertEqual(rc, 0, out.getvalue())


if __name__ == "__main__":
    unittest.main()
