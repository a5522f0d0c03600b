#!/usr/bin/env python3
"""Checks that every resource the game names exists in the asset pack.

    python3 tests/resources/check_resource_names.py REPO_ROOT [--required FILE] [--no-required]

A name resolves when it is a file below Resources/ looked up the way the game does (the root,
then "hd/", then "anims/") or a sprite frame of one of the sheets. Checked:
  - string literals of the C++ sources in Classes/ and desktop/ that end in .png, .jpg, .plist,
    .fnt, .mp3, .ExportJson, .xml or .ttf (a "%d"/"%s" in a literal matches any text);
  - the names listed in tests/resources/required_names.txt (or --required FILE);
  - every frame and sheet named by the frame-animation files and the armatures, the bone and
    movement structure of the armatures, the pages of the bitmap fonts and the frames of the
    sheets (inside their textures, unique across sheets).
A literal that is not a resource (a screenshot name, a file the game writes) is skipped when its
line carries the comment "resource-check: ignore". Exit code 0 when all is well, 1 otherwise.
Standard library only.
"""
import argparse
import json
import os
import plistlib
import re
import struct
import sys
import xml.etree.ElementTree as ET

EXTENSIONS = (".png", ".jpg", ".plist", ".fnt", ".mp3", ".exportjson", ".xml", ".ttf")
SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".inl", ".mm")
SEARCH_DIRS = ("", "hd", "anims")
IGNORE_MARK = "resource-check: ignore"
# A file that loads from another resource set (the engine demo's fixtures) says so once.
IGNORE_FILE_MARK = "resource-check: other resource set"
PET_MOVEMENTS = ("normal", "selected", "preselected")
ARMATURE_MOVEMENTS = {"LineAnim": ("normal", "selected"), "FocusAnim": ("normal", "selected")}


class Pack:
    def __init__(self, resources):
        self.root = resources
        self.files = set()
        for dirpath, _, filenames in os.walk(resources):
            for f in filenames:
                self.files.add(os.path.relpath(os.path.join(dirpath, f), resources).replace(os.sep, "/"))
        self.frames = {}       # frame name -> sheet
        self.problems = []

    def resolve(self, name):
        """Relative path of the file a name finds through the search paths, or None."""
        for d in SEARCH_DIRS:
            p = d + "/" + name if d else name
            if p in self.files:
                return p
        return None

    def exists(self, name):
        return self.resolve(name) is not None or name in self.frames

    def matches(self, pattern):
        """A literal with printf conversions: does any file or frame fit it?"""
        rx = re.compile("^" + re.sub(r"%[-+ #0-9.]*[dilsuxX]", lambda m: r"\d+" if m.group(0)[-1] != "s" else ".+",
                                     re.escape(pattern).replace(r"\%", "%")) + "$")
        names = list(self.frames)
        for f in self.files:
            for d in SEARCH_DIRS:
                if not d:
                    names.append(f)
                elif f.startswith(d + "/"):
                    names.append(f[len(d) + 1:])
        return any(rx.match(n) for n in names)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def parse_rect(text):
    nums = [int(float(v)) for v in re.findall(r"-?\d+(?:\.\d+)?", text)]
    return nums


def load_sheets(pack):
    for rel in sorted(pack.files):
        if not rel.endswith(".plist"):
            continue
        path = os.path.join(pack.root, rel)
        try:
            with open(path, "rb") as f:
                doc = plistlib.load(f)
        except Exception as e:  # noqa: BLE001 - any unreadable list is a problem to report
            pack.problems.append("%s: not a readable property list (%s)" % (rel, e))
            continue
        if not isinstance(doc, dict) or "frames" not in doc:
            continue
        meta = doc.get("metadata", {})
        tex = meta.get("textureFileName", "")
        tex_rel = os.path.join(os.path.dirname(rel), tex).replace(os.sep, "/") if tex else ""
        size = None
        if not tex or tex_rel not in pack.files:
            pack.problems.append("%s: texture %r is missing" % (rel, tex))
        else:
            size = png_size(os.path.join(pack.root, tex_rel))
            if size is None:
                pack.problems.append("%s: texture %s is not a PNG" % (rel, tex))
        for name, fr in doc["frames"].items():
            if name in pack.frames:
                pack.problems.append("frame %s is in both %s and %s" % (name, pack.frames[name], rel))
            pack.frames[name] = rel
            rect = parse_rect(fr.get("frame", ""))
            if len(rect) != 4:
                pack.problems.append("%s: frame %s has no rectangle" % (rel, name))
            elif size and (rect[0] < 0 or rect[1] < 0 or rect[0] + rect[2] > size[0] or rect[1] + rect[3] > size[1]):
                pack.problems.append("%s: frame %s lies outside its %dx%d texture" % (rel, name, size[0], size[1]))


def strip_comments(text):
    """C++ source with comments blanked out (string and character literals kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')


def source_literals(repo):
    """(file, line, text) of every resource-like string literal in Classes/ and desktop/."""
    found = []
    for top in ("Classes", "desktop"):
        base = os.path.join(repo, top)
        for dirpath, dirs, filenames in os.walk(base):
            dirs.sort()
            for fname in sorted(filenames):
                if not fname.endswith(SOURCE_EXTENSIONS):
                    continue
                path = os.path.join(dirpath, fname)
                with open(path, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                raw_lines = raw.split("\n")
                if IGNORE_FILE_MARK in raw:
                    continue
                code = strip_comments(raw)
                for lineno, line in enumerate(code.split("\n"), 1):
                    if IGNORE_MARK in raw_lines[lineno - 1]:
                        continue
                    for m in LITERAL.finditer(line):
                        s = m.group(1)
                        if not s.lower().endswith(EXTENSIONS):
                            continue
                        stem = os.path.splitext(os.path.basename(s))[0]
                        if not stem or stem.startswith("*") or s.startswith(".") or any(ch.isspace() for ch in s) or s.startswith("/"):
                            continue
                        found.append((os.path.relpath(path, repo), lineno, s))
    return found


def check_name(pack, name):
    if "%" in name:
        return pack.matches(name)
    return pack.exists(name)


def check_frame_animations(pack):
    for rel in sorted(pack.files):
        if not rel.endswith(".xml"):
            continue
        try:
            root = ET.parse(os.path.join(pack.root, rel)).getroot()
        except ET.ParseError as e:
            pack.problems.append("%s: not readable XML (%s)" % (rel, e))
            continue
        if root.tag == "plist":
            continue
        for el in root.iter("plist"):
            if not pack.resolve((el.text or "").strip()):
                pack.problems.append("%s: sheet %r is missing" % (rel, el.text))
        for anim in root.iter("animation"):
            name = anim.findtext("name", "").strip()
            frames = [(e.text or "").strip() for e in anim.iter("spriteFrame")]
            if not name or not frames:
                pack.problems.append("%s: an animation without a name or frames" % rel)
            try:
                if float(anim.findtext("delay", "0")) <= 0:
                    pack.problems.append("%s: animation %s has no delay" % (rel, name))
            except ValueError:
                pack.problems.append("%s: animation %s has a bad delay" % (rel, name))
            for fr in frames:
                if fr not in pack.frames:
                    pack.problems.append("%s: animation %s names the missing frame %s" % (rel, name, fr))


def check_armatures(pack):
    for rel in sorted(pack.files):
        if not rel.endswith(".ExportJson"):
            continue
        try:
            with open(os.path.join(pack.root, rel), encoding="utf-8") as f:
                doc = json.load(f)
            arms = doc["armatures"]
        except (ValueError, KeyError, TypeError) as e:
            pack.problems.append("%s: not an armature file (%s)" % (rel, e))
            continue
        stem = os.path.splitext(os.path.basename(rel))[0]
        if stem not in arms:
            pack.problems.append("%s: has no armature named %s" % (rel, stem))
        for aname, arm in sorted(arms.items()):
            where = "%s: %s" % (rel, aname)
            size = arm.get("size", [])
            if len(size) != 2 or min(size) <= 0:
                pack.problems.append("%s: bad content size %r" % (where, size))
            seen = set()
            for b in arm.get("bones", []):
                if b.get("parent") and b["parent"] not in seen:
                    pack.problems.append("%s: bone %s comes before its parent %s" % (where, b["name"], b["parent"]))
                seen.add(b.get("name"))
                if b.get("frame") not in pack.frames:
                    pack.problems.append("%s: bone %s shows the missing frame %s" % (where, b.get("name"), b.get("frame")))
            moves = arm.get("movements", {})
            for mname in ARMATURE_MOVEMENTS.get(aname, PET_MOVEMENTS):
                if mname not in moves:
                    pack.problems.append("%s: movement %s is missing" % (where, mname))
            for mname, mv in sorted(moves.items()):
                dur = mv.get("duration", 0)
                if dur <= 0:
                    pack.problems.append("%s/%s: duration %r" % (where, mname, dur))
                for bone, keys in mv.get("keys", {}).items():
                    if bone not in seen:
                        pack.problems.append("%s/%s: keys for the unknown bone %s" % (where, mname, bone))
                    times = [k.get("t", -1) for k in keys]
                    if times != sorted(times) or (times and (times[0] < 0 or times[-1] > dur + 1e-6)):
                        pack.problems.append("%s/%s: key times of %s are out of order or range" % (where, mname, bone))


def check_fonts(pack):
    for rel in sorted(pack.files):
        if not rel.endswith(".fnt"):
            continue
        with open(os.path.join(pack.root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        pages = re.findall(r'^page id=\d+ file="([^"]+)"', text, re.M)
        for p in pages:
            if os.path.join(os.path.dirname(rel), p).replace(os.sep, "/") not in pack.files:
                pack.problems.append("%s: page %s is missing" % (rel, p))
        ids = {int(v) for v in re.findall(r"^char id=(\d+)", text, re.M)}
        missing = [c for c in range(32, 127) if c not in ids]
        if not pages or missing:
            pack.problems.append("%s: no page or missing characters %s" % (rel, missing[:10]))


def read_required(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def run(repo, required_file=None, out=sys.stdout):
    resources = os.path.join(repo, "Resources")
    if not os.path.isdir(resources):
        print("check_resource_names: no Resources/ in %s" % repo, file=out)
        return 1
    pack = Pack(resources)
    load_sheets(pack)
    check_frame_animations(pack)
    check_armatures(pack)
    check_fonts(pack)
    literals = source_literals(repo)
    for path, line, name in literals:
        if not check_name(pack, name):
            pack.problems.append("%s:%d: %r is neither a file in Resources/ nor a sprite frame" % (path, line, name))
    required = read_required(required_file) if required_file else []
    for name in required:
        if not check_name(pack, name):
            pack.problems.append("%s: %r is missing from the pack" % (os.path.relpath(required_file, repo), name))
    for p in pack.problems:
        print("check_resource_names: " + p, file=out)
    print("check_resource_names: %d literals, %d required names, %d frames, %d files; %d problems"
          % (len(literals), len(required), len(pack.frames), len(pack.files), len(pack.problems)), file=out)
    return 1 if pack.problems else 0


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("repo")
    ap.add_argument("--required", help="file of names that must exist (default: required_names.txt beside "
                                       "this script)")
    ap.add_argument("--no-required", action="store_true", help="check only the sources and the pack itself")
    args = ap.parse_args(argv)
    req = None
    if not args.no_required:
        req = args.required or os.path.join(os.path.dirname(os.path.abspath(__file__)), "required_names.txt")
        if not os.path.isfile(req):
            print("check_resource_names: no such file %s" % req)
            return 1
    return run(os.path.abspath(args.repo), req)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
