#pragma once
// The SDL2 drawing backend: triangles through SDL_RenderGeometry, so any affine transform, vertex
// colour and additive blending draw as the scene graph asks.
//
// World points map to pixels with the director's frame scale, y flipped (points grow upwards,
// pixels downwards). Textures are uploaded on first use and again when their pixels change.
// Consecutive triangles with the same texture and blend mode go to SDL in one call; where the
// renderer takes custom blend modes (OpenGL), those of one texture in either blend mode do.
//
// Two kinds of output: a window's renderer, or SDL's software renderer drawing into a surface
// of its own, which needs no display at all (headless screenshots, tests, benchmarks).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Texture2D;
class ZeroedPages;

class SdlRenderer : public Renderer {
public:
    using FrameCallback = std::function<void(std::vector<uint8_t> rgba, int width, int height)>;

    // The SDL hints (and OpenGL attributes) a window's renderer is made with (createForWindow
    // sets them too). SDL's hints are not guarded: set them before starting a thread that reads
    // them (the audio backend opens its device on one).
    static void setWindowHints();
    // A renderer of the window (accelerated when possible, else software); null on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync);
    // The software renderer on an RGBA surface of the given size; null on failure.
    static std::unique_ptr<SdlRenderer> createOffscreen(int widthPixels, int heightPixels);
    ~SdlRenderer() override;

    void beginFrame(const Color4B& clearColor) override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount, BlendMode blend) override;
    void endFrame() override;
    // An SDL texture of the texture's size, empty until its pixels are uploaded at its first draw.
    void prepare(Texture2D* texture) override;
    // A window's renderer streams a picture a frame decodes alone, and pictures of at least
    // `setStreamedPictureBytes` decoded bytes (4 MB unless set; 0: none at all): their SDL
    // texture is filled from the file a band of rows at a time. The offscreen one streams none
    // unless set.
    bool streamsPicture(const Texture2D* texture, bool alone) const override;
    bool streamPicture(Texture2D* texture) override;
    void setStreamedPictureBytes(size_t bytes) { streamedPictureBytes_ = bytes; }

    // Size of the output in pixels (the window's drawable size, or the surface's).
    int getOutputWidth() const;
    int getOutputHeight() const;
    // Offscreen only: a new surface of the given size (the picture is lost).
    bool resizeOffscreen(int widthPixels, int heightPixels);

    // With presenting on end of frame off, the frame stays readable after endFrame until
    // `present()` (the host does that so its after-draw hook can take screenshots).
    void setPresentOnEndFrame(bool present) { presentOnEndFrame_ = present; }
    // Shows the frame drawn since the last present; does nothing when none was drawn. In a
    // window shown by copying what changed (see setRedrawChangesOnly) this only starts the
    // drawing: the frame goes on the screen as the next one starts drawing, or at `showDrawn()`,
    // so that the game works out the next frame while a software rasteriser draws this one.
    void present();
    // Puts a frame `present()` left drawing on the screen now: the host calls this before it
    // waits for the next frame's time. Nothing when there is none.
    void showDrawn();

    // The pixels of what was drawn last into the current target (the frame, or the render
    // texture being drawn), RGBA, top row first.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the current frame as a PNG; false when it cannot be read or written.
    bool saveFrameAsPng(const std::string& path);
    // Calls `callback` with the pixels of the next frame once it is drawn, before it is shown.
    void captureNextFrame(FrameCallback callback) { captures_.push_back(std::move(callback)); }

    // Render targets: draws go into `target` (pixels size of the texture; points map to pixels
    // by `pixelsPerPoint`) until the matching endTarget. Targets nest. `clear` null keeps what
    // the target holds.
    bool beginTarget(Texture2D* target, float pixelsPerPoint, const Color4B* clear);
    void endTarget();
    // Copies a target texture's pixels back into it (so it can be saved or sampled by code).
    bool readTargetPixels(Texture2D* target);

    // Where the output keeps its pixels from one frame to the next (an OpenGL window shown by
    // copying its back buffer to the screen rather than swapping buffers, or one on SDL's
    // offscreen video driver), a frame is redrawn only where it differs from the last: on by
    // default there. Elsewhere, or turned off, every frame is drawn whole. Whether it is on.
    bool setRedrawChangesOnly(bool on);
    bool redrawsChangesOnly() const;
    // Of the last frame drawn, the share of its pixels that were (1 for a frame drawn whole).
    double getRedrawnShare() const { return redrawnShare_; }
    // The screen lost what the window showed (uncovered): the next frame is drawn and shown whole.
    void redrawAll();

    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    // Geometry calls handed to SDL (after batching) since the last resetBatchCount.
    uint64_t getBatchesSubmitted() const { return batchesSubmitted_; }
    void resetBatchCount() { batchesSubmitted_ = 0; }

    struct Context;  // shared with the textures this renderer uploaded

private:
    SdlRenderer() = default;
    bool initWithRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    // Whether a window's output keeps its pixels, and how it is then shown.
    void findHowOutputKeepsPixels();
    // The SDL texture of `texture`, its pixels uploaded down to `rowsNeeded` rows at least.
    SDL_Texture* textureFor(Texture2D* texture, int rowsNeeded);
    // Puts the texture's top `rows` rows into `sdlTexture`; whether the picture is all opaque
    // (false for a picture put there only in part).
    bool upload(SDL_Texture* sdlTexture, Texture2D* texture, int rows);
    void drawBatched(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                     size_t indexCount, BlendMode blend);
    void flush();
    // Hands a batch to SDL; `indices` index the batch's vertices.
    void submit(SDL_Texture* texture, int blendMode, int sampling, const float* xy, const Color4B* colors,
                const float* uv, int vertexCount, const int* indices, int indexCount);
    // Draws the frame recorded so far: where it changed (`whole` false: the frame is done), or
    // whole (something needs its pixels before the frame is done).
    void drawRecorded(bool whole);
    // Of a texture of that many pixels (its SDL texture is made that size).
    bool lastQuadShowsTexelsOneToOne(int textureWide, int textureHigh) const;
    void mapToPixels(const Vec2& points, float& x, float& y) const;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only, owned
    std::unique_ptr<ZeroedPages> surfacePixels_;  // the surface's pixels, when not SDL's own
    std::shared_ptr<Context> context_;
    bool presentOnEndFrame_ = true;
    bool frameDrawn_ = false;
    std::vector<FrameCallback> captures_;

    struct Target {
        SDL_Texture* texture;
        float pixelsPerPoint;
        float heightPixels;
    };
    std::vector<Target> targets_;
    float pixelsPerPoint_ = 1, outputHeight_ = 0;

    // The batch waiting to go to SDL.
    std::vector<float> batchXY_;
    std::vector<Color4B> batchColor_;
    std::vector<float> batchUV_;
    std::vector<int> batchIndices_;
    SDL_Texture* batchTexture_ = nullptr;
    uint64_t batchPicture_ = 0;  // the serial of what it shows
    BlendMode batchBlend_ = BlendMode::NORMAL;
    bool batchTextured_ = false;
    bool batchPremultiplied_ = false;
    bool batchAntiAliased_ = false;
    // Every quad of the batch shows its texels one to one on whole pixels (see the .cpp).
    bool batchOneToOne_ = true;
    // Every quad of the batch is of an opaque picture (or plain colour) at full opacity, normal blend.
    bool batchOpaque_ = true;
    // Pictures go up with premultiplied colours and every draw blends one way (see the .cpp);
    // not on SDL's software renderer, nor for render targets, which stay as drawn.
    bool premultiplied_ = false;
    std::vector<uint8_t> scratch_;
    // Redrawing only what changed: a frame's draws into the output are kept until it ends.
    struct Redraw;
    std::unique_ptr<Redraw> redraw_;  // where the output keeps its pixels
    bool recording_ = false;
    Color4B clearColor_;
    double redrawnShare_ = 1;
    uint64_t batchesSubmitted_ = 0;
    size_t streamedPictureBytes_ = 0;
};

} // namespace engine
