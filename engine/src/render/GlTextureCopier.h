#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Types.h"
#include "render/FrameDamage.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Puts an upright picture, shown one texel a pixel, into rectangles of the window of SDL's
// OpenGL renderer by framebuffer blits, where drawing it there would shade every pixel again.
// Mesa's software rasteriser (llvmpipe) does a blit that neither scales, flips, blends nor
// clips, between textures that keep their pixels as the window does, as a plain copy of rows: a
// background redrawn under moving pictures then costs a small part of what drawing it costs.
// The picture is taken from the window once, as a frame drawn whole has just drawn it, into a
// texture of ours that keeps its pixels so. Elsewhere the blits are ordinary ones, with the
// same pixels.
//
// What SDL's renderer keeps of the context's state (framebuffers bound, scissor test, texture
// bound) is left as it was found, and the renderer's queued draws go first.
class GlTextureCopier {
public:
    // For the OpenGL renderer whose context is current (SDL makes it current as it makes the
    // renderer); null where the context has no framebuffer blits.
    static std::unique_ptr<GlTextureCopier> create(SDL_Renderer* renderer);
    ~GlTextureCopier();
    GlTextureCopier(const GlTextureCopier&) = delete;
    GlTextureCopier& operator=(const GlTextureCopier&) = delete;

    // What is shown: the texels [left, right) × [top, bottom) of `texture` (counted from its top
    // row), whose picture `picture` tells apart from every other it held, in `color` (as the
    // vertices bring it) with SDL's `sampling`, drawn without blending.
    struct Picture {
        SDL_Texture* texture = nullptr;
        uint64_t picture = 0;
        Color4B color;
        int sampling = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Picture&) const = default;
    };
    // Whether it holds `shown`, to copy from.
    bool holds(const Picture& shown) const { return !broken_ && held_.texture && shown == held_; }
    // Whether `shown` is to be taken from the window (it is not held, and could be).
    bool wants(const Picture& shown) const { return !broken_ && !holds(shown); }
    // Takes the output's pixels in `from` (y down, in an output `outputHigh` pixels high), where
    // `shown` was just drawn, for copies of it. Where that fails it is not tried again.
    void capture(const Picture& shown, const PixelRect& from, int outputHigh);
    struct Copy {
        int fromX, fromY;  // in what was taken, from its top left
        PixelRect to;      // in the output
    };
    // Puts each rectangle of `shown`, which it holds, into the output. False, having put nothing
    // there, where it cannot (the caller draws instead).
    bool copy(const Picture& shown, const std::vector<Copy>& copies, int outputHigh);
    // What it took may be gone (the renderer's targets were reset): taken again when next drawn.
    void forget() { held_ = {}; }

    struct Gl;  // the OpenGL functions used

private:
    GlTextureCopier() = default;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Gl> gl_;
    unsigned texture_ = 0;      // OpenGL's names: ours, holding `held_`,
    unsigned framebuffer_ = 0;  // and the framebuffer it is drawn into and read through
    int wide_ = 0, high_ = 0;   // of our texture
    Picture held_;
    bool broken_ = false;  // the driver would not read or write our textures: not tried again
};

} // namespace engine
