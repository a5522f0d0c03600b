#pragma once
// Where a frame differs from the one before it, so that an output which keeps its pixels between
// frames is redrawn only there. The output is cut into square tiles; each tile gathers, in
// order, a signature of every draw that reaches it over the colour it was cleared to. A tile
// whose signature is the last frame's shows the same pixels again (the same draws, in the same
// order, give the same pixels); the others are joined into rectangles to redraw.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // pixels, y down
    bool operator==(const PixelRect&) const = default;
};

inline uint64_t area(const PixelRect& r) { return uint64_t(r.w) * uint64_t(r.h); }

// The smallest rectangle holding both.
inline PixelRect around(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

// Builds the signature of a draw from what decides its pixels, a few bytes at a time. Any
// change to what was added changes it (each step is a one-to-one map of the value so far).
class Signature {
public:
    Signature& add(const void* bytes, size_t count);
    Signature& add(uint64_t value);
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

class FrameDamage {
public:
    static constexpr int kTile = 32;  // pixels a side
    // What redrawing a rectangle costs beside its pixels (clipping to it, handing it each draw
    // that reaches it, those draws' set-up again), as many pixels: rectangles are joined where
    // that adds fewer. On llvmpipe a rectangle less saves the main thread 15-30 µs, what drawing
    // 4-7 tiles of a level's board takes on two threads. (Level 100's 12 rectangles a frame
    // become 7, for 3 % more pixels: its frame takes a tenth less with llvmpipe's own thread
    // count, the same on two threads. At 16 tiles they became 3, for 8 % more: no better.)
    static constexpr uint64_t kRectangleCost = 6 * kTile * kTile;
    // At most this many rectangles are considered for joining (each join weighs every pair).
    static constexpr size_t kMostJoined = 24;

    // Rectangles are joined where that adds fewer than `pixels` (0: only where it adds none).
    void setRectangleCost(uint64_t pixels) { rectangleCost_ = pixels; }

    // Starts a frame of that many pixels over a clear of that signature. A frame of another size
    // than the last, or after `invalidate`, is new everywhere.
    void begin(int width, int height, uint64_t clearSignature);
    // A draw within the box [left, right] × [top, bottom] of pixels (a box reaching into a pixel
    // reaches it; what lies outside the frame counts for nothing).
    void add(float left, float top, float right, float bottom, uint64_t signature);
    // Ends the frame: rectangles, none overlapping another, where it differs from the last
    // finished one. They cover every tile that changed, and the others only where joining two
    // rectangles into the one around them adds fewer pixels than a rectangle costs.
    const std::vector<PixelRect>& finish();
    // The next frame is redrawn everywhere: what the output kept of this one cannot be trusted.
    void invalidate() { previousValid_ = false; }

    // Of the last finished frame, the share of its pixels to redraw (0..1).
    double redrawnShare() const { return redrawnShare_; }

private:
    void joinCheapRectangles();

    // A run of changed tiles along a row of them, and the rectangle it is part of.
    struct Run {
        int first, last;
        size_t rect;
    };
    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<uint64_t> current_, previous_;
    bool previousValid_ = false;
    std::vector<PixelRect> rects_;
    std::vector<Run> runsAbove_, runsHere_;  // kept so that a frame allocates nothing
    std::vector<bool> joined_, bestJoined_;
    uint64_t rectangleCost_ = kRectangleCost;
    double redrawnShare_ = 1;
};

} // namespace engine
