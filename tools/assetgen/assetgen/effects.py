"""Frame animations ("anim_coin.xml", "anim_lamp.xml") and the sparkle particle "example1.plist".

Frame-animation files list the sheets they need ("plist" elements) and the animations
("animation" with "name", "delay" in seconds per frame, "flipX", "flipY" and one "spriteFrame"
per frame in play order).
"""
from xml.sax.saxutils import escape

from .icons import sparkle
from .canvas import save_png
from .packer import write_plist
from .ui import COIN_FRAMES

ANIMATIONS = {
    "anim_coin.xml": ("main_ui_0.plist", "anim_coin", 0.07, ["coin_anim_%d.png" % i for i in range(COIN_FRAMES)]),
    # coloured chasing lights; each lamp starts 0.05 s after its neighbour
    "anim_lamp.xml": ("main_ui_1.plist", "anim_lamp", 0.16,
                      ["lamp_anim_0.png", "lamp_anim_1.png", "lamp_anim_2.png", "lamp_anim_3.png", "lamp_anim_4.png"]),
}


def frame_animation_xml(plist, name, delay, frames):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<root>", "  <plists>",
           "    <plist>%s</plist>" % escape(plist), "  </plists>", "  <animations>", "    <animation>",
           "      <name>%s</name>" % escape(name), "      <delay>%g</delay>" % delay,
           "      <flipX>false</flipX>", "      <flipY>false</flipY>"]
    out += ["      <spriteFrame>%s</spriteFrame>" % escape(f) for f in frames]
    out += ["    </animation>", "  </animations>", "</root>", ""]
    return "\n".join(out)


def write_frame_animations(pack):
    for fname, (plist, name, delay, frames) in sorted(ANIMATIONS.items()):
        with open(pack.path("hd", fname), "w", encoding="utf-8", newline="\n") as f:
            f.write(frame_animation_xml(plist, name, delay, frames))


# A short burst of warm sparkles, added on top (additive blending); it stops emitting after
# `duration` and is gone when the last particle dies.
SPARKLE_BURST = {
    "maxParticles": 36,
    # All of them within the burst's 0.15 s (without it, emitters spread maxParticles over a life).
    "emissionRate": 240.0,
    "duration": 0.15,
    "angle": 90.0, "angleVariance": 180.0,
    "speed": 420.0, "speedVariance": 160.0,
    "gravityx": 0.0, "gravityy": -500.0,
    "radialAcceleration": -120.0, "radialAccelVariance": 40.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 60.0,
    "particleLifespan": 0.55, "particleLifespanVariance": 0.2,
    "startParticleSize": 56.0, "startParticleSizeVariance": 24.0,
    "finishParticleSize": 8.0, "finishParticleSizeVariance": 4.0,
    "rotationStart": 0.0, "rotationStartVariance": 180.0,
    "rotationEnd": 180.0, "rotationEndVariance": 120.0,
    "sourcePositionVariancex": 24.0, "sourcePositionVariancey": 24.0,
    "startColorRed": 1.0, "startColorGreen": 0.92, "startColorBlue": 0.55, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.08, "startColorVarianceBlue": 0.3,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 1.0, "finishColorGreen": 0.55, "finishColorBlue": 0.8, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.2, "finishColorVarianceBlue": 0.2,
    "finishColorVarianceAlpha": 0.0,
    "blendFuncSource": 770, "blendFuncDestination": 1,
    "emitterType": 0,
    "textureFileName": "example1.png",
}


def write_particles(pack):
    write_plist(SPARKLE_BURST, pack.path("hd", "example1.plist"))
    save_png(sparkle(32), pack.path("hd", "example1.png"))
