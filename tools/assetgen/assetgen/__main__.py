"""Writes the whole asset pack: python3 -m assetgen OUT_DIR (run by tools/assetgen/generate)."""
import os
import shutil
import sys
import time

from . import ui
from .armature import write_armatures
from .canvas import save_png
from .packer import write_sheet

STAGES = []


def stage(fn):
    STAGES.append(fn)
    return fn


class Pack:
    def __init__(self, out):
        self.out = out
        self.sheet_frames = []   # (sheet name, frames) for the contact sheet
        self.armatures = []

    def path(self, *parts):
        p = os.path.join(self.out, *parts)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p


@stage
def armatures(pack):
    from . import pets
    pack.armatures = pets.all_armatures()
    for arm in pack.armatures:
        write_armatures(pack.path("anims", arm.name + ".ExportJson"), [arm])


@stage
def sheets(pack):
    groups = ui.sheet_frames(pack.armatures)
    from . import mapart
    groups.update(mapart.loading_sheets())
    seen = {}
    for name in sorted(groups):
        for frame in groups[name]:
            if frame in seen:
                raise ValueError("frame %s is in both %s and %s" % (frame, seen[frame], name))
            seen[frame] = name
    for name in sorted(groups):
        write_sheet(groups[name], os.path.dirname(pack.path("hd", "x")), name + ".plist", name + ".png")
        pack.sheet_frames.append((name, groups[name]))
    for rel, img in sorted(ui.files().items()):
        save_png(img, pack.path(*rel.split("/")))


@stage
def fonts(pack):
    from . import fonts as f
    f.write_all(pack)


@stage
def animations(pack):
    from . import effects
    effects.write_frame_animations(pack)
    effects.write_particles(pack)


@stage
def levels(pack):
    from . import levels as lv
    lv.write_maps_plist(pack.path("hd", "maps.plist"))


@stage
def backgrounds(pack):
    from . import mapart
    mapart.write_all(pack)


@stage
def sounds(pack):
    from . import audio
    audio.write_all(pack)


@stage
def contact(pack):
    from .contact import contact_sheet
    img = contact_sheet(pack.sheet_frames, pack.armatures)
    save_png(img, pack.path("CONTACT_SHEET.png"))


def main(argv):
    if len(argv) != 2:
        print("usage: python3 -m assetgen OUT_DIR", file=sys.stderr)
        return 2
    out = os.path.abspath(argv[1])
    only = os.environ.get("ASSETGEN_ONLY", "").split(",") if os.environ.get("ASSETGEN_ONLY") else None
    if only is None and os.path.isdir(out):
        for entry in sorted(os.listdir(out)):
            p = os.path.join(out, entry)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
    os.makedirs(out, exist_ok=True)
    pack = Pack(out)
    t0 = time.time()
    for fn in STAGES:
        if only and fn.__name__ not in only and fn.__name__ not in ("armatures",) and not (
                fn.__name__ == "sheets" and "contact" in only):
            continue
        t = time.time()
        fn(pack)
        print("assetgen: %-12s %5.1f s" % (fn.__name__, time.time() - t))
    print("assetgen: wrote %s in %.1f s" % (out, time.time() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
