#include "engine/SdlRenderer.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/ResidentPages.h"
#include "engine/Texture2D.h"
#include "render/FrameDamage.h"
#include "render/GlTextureCopier.h"

namespace engine {

struct SdlRenderer::Context {
    SDL_Renderer* renderer = nullptr;
};

namespace {

static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");

// The SDL texture a texture has on one renderer. It outlives nothing: when the renderer goes,
// SDL frees its textures and the expired context tells us not to free them again.
class SdlTextureData : public TextureBackendData {
public:
    ~SdlTextureData() override {
        if (auto owner = context.lock(); owner && texture) SDL_DestroyTexture(texture);
    }
    std::weak_ptr<SdlRenderer::Context> context;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    // Told apart from every other picture this or another SDL texture held, so that a frame's
    // draw of it is known to show what it showed the last frame (see Redraw).
    uint64_t serial = 0;
    uint64_t recordedInFrame = 0;  // the last frame a draw of it was kept for
    int rows = 0;  // of the picture uploaded, from the top
    bool isTarget = false;
    bool premultiplied = false;  // uploaded with its colours multiplied by its alpha
    bool opaque = false;         // every pixel of it fully covers what is behind
};

// The box of pixels some vertices span (y down, as SDL counts).
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;  // none when all are 0
    bool covers(const PixelRect& r) const {
        return left <= float(r.x) && top <= float(r.y) && right >= float(r.x + r.w) && bottom >= float(r.y + r.h);
    }
};

// Of `count` (at least one) points given as x, y pairs.
Box boxOf(const float* xy, size_t count) {
    Box box{xy[0], xy[1], xy[0], xy[1]};
    for (size_t i = 1; i < count; ++i) {
        box.left = std::min(box.left, xy[2 * i]);
        box.right = std::max(box.right, xy[2 * i]);
        box.top = std::min(box.top, xy[2 * i + 1]);
        box.bottom = std::max(box.bottom, xy[2 * i + 1]);
    }
    return box;
}

// The texels at the left, top, right and bottom edges of a quad's box (four x, y pairs and
// their texture coordinates, of a texture that many texels in size) where it shows them one to
// one on whole pixels, upright or mirrored (right below left, or bottom above top); none when it
// is anything else.
struct TexelSpan {
    float left, top, right, bottom;
};
std::optional<TexelSpan> texelsShownOneToOne(const float* xy, const float* uv, int textureWide, int textureHigh) {
    constexpr float kTolerance = 1e-3f;  // of a pixel, or of a texel
    auto whole = [](float value) { return std::fabs(value - std::round(value)) < kTolerance; };
    const auto [left, top, right, bottom] = boxOf(xy, 4);
    if (!whole(left) || !whole(right) || !whole(top) || !whole(bottom) || right - left < 1 || bottom - top < 1)
        return std::nullopt;
    // The texel column at the left and right edges and the rows at the top and bottom, known
    // once a corner there is met.
    float leftU = NAN, rightU = NAN, topV = NAN, bottomV = NAN;
    for (int i = 0; i < 4; ++i) {
        const float x = xy[2 * i], y = xy[2 * i + 1];
        const bool atLeft = std::fabs(x - left) < kTolerance, atTop = std::fabs(y - top) < kTolerance;
        if (!atLeft && std::fabs(x - right) >= kTolerance) return std::nullopt;  // not upright
        if (!atTop && std::fabs(y - bottom) >= kTolerance) return std::nullopt;
        const float u = uv[2 * i] * float(textureWide), v = uv[2 * i + 1] * float(textureHigh);
        float& columnU = atLeft ? leftU : rightU;
        float& rowV = atTop ? topV : bottomV;
        if (std::isnan(columnU)) columnU = u;
        else if (std::fabs(columnU - u) >= kTolerance) return std::nullopt;  // texels run across the quad
        if (std::isnan(rowV)) rowV = v;
        else if (std::fabs(rowV - v) >= kTolerance) return std::nullopt;
    }
    if (!whole(leftU) || !whole(topV) || std::fabs(std::fabs(rightU - leftU) - (right - left)) >= kTolerance ||
        std::fabs(std::fabs(bottomV - topV) - (bottom - top)) >= kTolerance)
        return std::nullopt;
    return TexelSpan{std::round(leftU), std::round(topV), std::round(rightU), std::round(bottomV)};
}

uint64_t newPictureSerial() {
    static uint64_t last = 0;
    return ++last;
}

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// One blend for both of ours over premultiplied colours: source + destination × (1 − source
// alpha), colour and alpha alike. A normal draw brings (rgb·a, a) and blends as SDL's BLEND
// does; an additive one brings (rgb·a, 0), which adds its colour and keeps the destination's
// alpha, as SDL's ADD does. So draws of both blends share one batch.
SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

uint8_t times(uint8_t x, uint8_t a) { return uint8_t((unsigned(x) * a + 127) / 255); }

// Whether every one of `bytes` bytes of RGBA pixels is opaque: eight bytes at a time, all of them
// and-ed together, the alpha bytes of the result looked at once.
bool allOpaque(const uint8_t* pixels, size_t bytes) {
    uint64_t all = ~uint64_t(0);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t two;
        std::memcpy(&two, pixels + i, 8);
        all &= two;
    }
    uint8_t tail[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    std::memcpy(tail, pixels + i, bytes - i);
    uint64_t last;
    std::memcpy(&last, tail, 8);
    all &= last;
    uint8_t bytesOf[8];
    std::memcpy(bytesOf, &all, 8);
    return bytesOf[3] == 255 && bytesOf[7] == 255;
}

// `bytes` bytes of RGBA pixels with their colours multiplied by their alpha, into `out` (which
// may be `pixels`: premultiplied where they are), in one pass; whether every pixel is opaque.
bool premultiply(const uint8_t* pixels, uint8_t* out, size_t bytes) {
    unsigned allAlpha = 255;
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const uint8_t a = pixels[i + 3];
        allAlpha &= a;
        out[i] = times(pixels[i], a);
        out[i + 1] = times(pixels[i + 1], a);
        out[i + 2] = times(pixels[i + 2], a);
        out[i + 3] = a;
    }
    return allAlpha == 255;
}

// A new, empty SDL texture of `texture`'s size on `renderer`, made `texture`'s backend data (in
// place of any it had); null when SDL makes none. Its version is left for the caller to set.
SdlTextureData* newTextureData(SDL_Renderer* renderer, const std::shared_ptr<SdlRenderer::Context>& context,
                               Texture2D* texture, SDL_TextureAccess access, bool premultiplied) {
    SDL_Texture* sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, access, texture->getPixelsWide(),
                                                texture->getPixelsHigh());
    if (!sdlTexture) return nullptr;
    SDL_SetTextureScaleMode(sdlTexture, texture->isAntiAliased() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto fresh = std::make_unique<SdlTextureData>();
    fresh->context = context;
    fresh->texture = sdlTexture;
    fresh->isTarget = access == SDL_TEXTUREACCESS_TARGET;
    fresh->premultiplied = premultiplied;
    fresh->serial = newPictureSerial();
    SdlTextureData* data = fresh.get();
    texture->setBackendData(std::move(fresh));
    return data;
}

// Below this a picture is decoded whole with the frame's others (on worker threads, side by
// side, the fastest); from it on a window streams it: its whole pixels and its SDL copy side by
// side would be the biggest moment of the run's memory. A picture decoded alone has no others
// to go beside: the frame waits for it either way, and it is streamed whatever its size.
constexpr size_t kStreamedPictureBytes = size_t(4) << 20;

// An RGBA surface to draw offscreen into. SDL clears a surface of its own as it makes it, which
// faults in every page of it on the spot (3 MB and a couple of milliseconds for a frame of
// 768 × 1024); a big one is made instead on zeroed pages of its own, which another thread makes
// resident while the caller goes on (the game starting, before its first frame is drawn).
SDL_Surface* createOffscreenSurface(int widthPixels, int heightPixels, std::unique_ptr<ZeroedPages>& pixels) {
    constexpr size_t kWarmedFrom = 1 << 20;  // bytes; smaller ones are not worth a thread
    const size_t pitch = size_t(widthPixels) * 4, bytes = pitch * size_t(heightPixels);
    if (bytes >= kWarmedFrom && pitch <= size_t(INT32_MAX)) {
        auto pages = std::make_unique<ZeroedPages>(bytes);
        SDL_Surface* surface = pages->data() ? SDL_CreateRGBSurfaceWithFormatFrom(pages->data(), widthPixels, heightPixels,
                                                                                 32, int(pitch), SDL_PIXELFORMAT_RGBA32)
                                             : nullptr;
        if (surface) {
            pages->warmInBackground();
            pixels = std::move(pages);
            return surface;
        }
    }
    pixels.reset();
    return SDL_CreateRGBSurfaceWithFormat(0, widthPixels, heightPixels, 32, SDL_PIXELFORMAT_RGBA32);
}

// A frame's drawing is started once the rectangles handed over hold this part of the pixels to
// redraw (one in ten).
constexpr uint64_t kStartDrawingAfterShare = 10;

} // namespace

// A window whose output keeps its pixels between frames redraws only where its frame changed
// (FrameDamage): a software rasteriser (Mesa's llvmpipe, say) pays for every pixel it draws, and
// in a level much of the screen (the background and the HUD around the board) stays as it was.
// The frame's draws into the output are kept as they come, batched as ever, and each leaves its
// signature on the tiles it reaches; at the end of the frame each changed rectangle is cleared
// and drawn again, clipped to it, from the triangles that reach it. Swapping buffers would
// leave a back buffer of unknown content, so an OpenGL window on X is shown by copying the
// changed rectangles of its back buffer to the screen (GLX_MESA_copy_sub_buffer, which leaves
// the back buffer as it was), where the driver has that and presenting is not tied to the
// display's refresh (no vsync, so nothing tears that did not before). SDL's offscreen video
// driver draws into a buffer that presenting leaves as it was.
struct SdlRenderer::Redraw {
    ~Redraw() {
        if (glx) dlclose(glx);
    }

    FrameDamage damage;
    bool on = true;
    uint64_t frame = 1;  // counts frames recorded

    // Shown by copying (GLX); otherwise by SDL_RenderPresent.
    void* glx = nullptr;  // libGL, as SDL opened it
    using CurrentDisplay = void* (*)();
    using CurrentDrawable = unsigned long (*)();
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    CurrentDisplay currentDisplay = nullptr;
    CurrentDrawable currentDrawable = nullptr;
    CopySubBuffer copySubBuffer = nullptr;
    // What the frames drawn since the last shown changed; all of it once one was drawn whole.
    std::vector<PixelRect> unshown;
    bool wholeUnshown = true;
    // OpenGL's glFlush, which sets a software rasteriser's drawing threads to what was handed
    // over so far (they start on nothing before); none where the context has no OpenGL.
    using Flush = void (*)();
    Flush glFlush = nullptr;
    bool drawing = false;  // shown by copying: a frame present() left drawing, not yet shown

    // The frame's draws so far, as batches handed to SDL would be.
    struct Batch {
        SDL_Texture* texture;
        uint64_t picture;  // the serial of what the texture showed
        int blendMode, sampling;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    std::vector<Batch> batches;
    std::vector<float> xy, uv;
    std::vector<Color4B> colors;
    std::vector<int> indices;  // each batch's from its first vertex
    std::vector<Box> boxes;    // of every triangle
    std::vector<PixelRect> order;  // the rectangles to redraw, in the order they are drawn
    std::vector<int> clipped;  // of a batch, the indices of the triangles that reach a rectangle

    // Where the frame's first batch, an upright rectangle of an opaque picture drawn without
    // blending (a background), sets every pixel whatever was there: clearing there first would
    // change nothing. Empty when it is anything else.
    Box firstBatchCovers() const {
        if (batches.empty()) return {};
        const Batch& batch = batches.front();
        if (batch.blendMode != int(SDL_BLENDMODE_NONE) || batch.vertexCount != 4 || batch.indexCount != 6) return {};
        const float* corners = &xy[2 * batch.firstVertex];
        const Box box = boxOf(corners, 4);
        // A vertex on each corner of the box...
        bool atCorner[4] = {false, false, false, false};
        for (int i = 0; i < 4; ++i) {
            const bool left = corners[2 * i] == box.left, top = corners[2 * i + 1] == box.top;
            if ((!left && corners[2 * i] != box.right) || (!top && corners[2 * i + 1] != box.bottom)) return {};
            atCorner[(left ? 0 : 1) + (top ? 0 : 2)] = true;
        }
        if (!atCorner[0] || !atCorner[1] || !atCorner[2] || !atCorner[3]) return {};
        // ...and two triangles of three of them each, sharing the two ends of a diagonal.
        const int* t = &indices[batch.firstIndex];
        int shared[3], sharedCount = 0;
        for (int i = 0; i < 6; ++i) {
            if (t[i] < 0 || t[i] > 3) return {};
            if (i < 3 && (t[i] == t[(i + 1) % 3] || t[i + 3] == t[(i + 1) % 3 + 3])) return {};
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 3; j < 6; ++j)
                if (t[i] == t[j]) shared[std::min(sharedCount++, 2)] = t[i];
        if (sharedCount != 2 || corners[2 * shared[0]] == corners[2 * shared[1]] ||
            corners[2 * shared[0] + 1] == corners[2 * shared[1] + 1])
            return {};
        return box;
    }

    // On OpenGL, a first batch that covers (`covered`, from firstBatchCovers) and shows its
    // picture upright, one texel a pixel, in one colour, is put into the rectangles it covers by
    // copying rather than drawn there (GlTextureCopier): the same pixels, for far less on a
    // software rasteriser. What it shows, and `seen`, the part of the output it is seen in; none
    // when it is anything else.
    std::unique_ptr<GlTextureCopier> copier;
    std::vector<GlTextureCopier::Copy> copies;
    std::optional<GlTextureCopier::Picture> lastShown;  // by the last frame's first batch
    std::optional<GlTextureCopier::Picture> copyableFirstBatch(const Box& covered, const PixelRect& output,
                                                               PixelRect& seen) const {
        if (!copier || covered.right <= covered.left) return std::nullopt;
        const Batch& batch = batches.front();
        if (!batch.texture) return std::nullopt;
        const Color4B* color = &colors[batch.firstVertex];
        if (color[1] != color[0] || color[2] != color[0] || color[3] != color[0]) return std::nullopt;
        int wide = 0, high = 0;
        if (SDL_QueryTexture(batch.texture, nullptr, nullptr, &wide, &high) != 0) return std::nullopt;
        const auto texels = texelsShownOneToOne(&xy[2 * batch.firstVertex], &uv[2 * batch.firstVertex], wide, high);
        if (!texels || texels->right < texels->left || texels->bottom < texels->top) return std::nullopt;  // mirrored
        // Only what is seen of it (a background may reach past the window).
        const int left = std::max(output.x, int(covered.left)), top = std::max(output.y, int(covered.top));
        const int right = std::min(output.x + output.w, int(covered.right));
        const int bottom = std::min(output.y + output.h, int(covered.bottom));
        if (right <= left || bottom <= top) return std::nullopt;
        seen = {left, top, right - left, bottom - top};
        const int texelLeft = int(texels->left) + left - int(covered.left), texelTop = int(texels->top) + top - int(covered.top);
        return GlTextureCopier::Picture{batch.texture, batch.picture, color[0], batch.sampling, texelLeft, texelTop,
                                        texelLeft + seen.w, texelTop + seen.h};
    }
    // Copies `shown`, seen in `seen`, into the rectangles it covers; whether it did.
    bool copyFirstBatch(const GlTextureCopier::Picture& shown, const PixelRect& seen, const Box& covered,
                        const std::vector<PixelRect>& rects, int outputHigh) {
        copies.clear();
        for (const PixelRect& rect : rects) {
            if (covered.covers(rect)) copies.push_back({rect.x - seen.x, rect.y - seen.y, rect});
        }
        return copier->copy(shown, copies, outputHigh);
    }
};

void SdlRenderer::setWindowHints() {
    // We never touch the graphics API behind SDL's back, so SDL may gather our calls into few
    // (it would not when a driver is picked by SDL_RENDER_DRIVER, unless told so).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // SDL's renderers draw in order and never test depth, so an OpenGL window needs no depth or
    // stencil buffer (SDL would ask for 16 bits of depth, and get 32 here: 3 MB more for a
    // 768 x 1024 window, for nothing). Read when SDL makes the window's context, at the renderer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    setWindowHints();
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return nullptr;
    std::unique_ptr<SdlRenderer> result(new SdlRenderer());
    if (!result->initWithRenderer(renderer, nullptr)) return nullptr;
    result->streamedPictureBytes_ = kStreamedPictureBytes;
    result->findHowOutputKeepsPixels();
    return result;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return nullptr;
    std::unique_ptr<ZeroedPages> pixels;
    SDL_Surface* surface = createOffscreenSurface(widthPixels, heightPixels, pixels);
    if (!surface) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> result(new SdlRenderer());
    result->surfacePixels_ = std::move(pixels);
    if (!result->initWithRenderer(renderer, surface)) return nullptr;
    return result;
}

bool SdlRenderer::initWithRenderer(SDL_Renderer* renderer, SDL_Surface* surface) {
    renderer_ = renderer;
    surface_ = surface;
    context_ = std::make_shared<Context>();
    context_->renderer = renderer;
    // SDL's software renderer knows only its own blend modes; the others (OpenGL ones) take
    // ours, and mixed blends then draw in one batch.
    SDL_RendererInfo info{};
    premultiplied_ = !surface && SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") != 0 &&
                     SDL_SetRenderDrawBlendMode(renderer_, premultipliedBlend()) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

void SdlRenderer::findHowOutputKeepsPixels() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
        (std::strcmp(info.name, "opengl") != 0 && std::strcmp(info.name, "opengles2") != 0))
        return;
    const char* video = SDL_GetCurrentVideoDriver();
    const bool opengl = std::strcmp(info.name, "opengl") == 0;
    if (video && std::strcmp(video, "offscreen") == 0) {
        redraw_ = std::make_unique<Redraw>();  // an EGL pixel buffer, which presenting leaves as it is
        redraw_->glFlush = reinterpret_cast<Redraw::Flush>(SDL_GL_GetProcAddress("glFlush"));
        if (opengl) redraw_->copier = GlTextureCopier::create(renderer_);
        return;
    }
    if (!video || std::strcmp(video, "x11") != 0 || (info.flags & SDL_RENDERER_PRESENTVSYNC)) return;
    // GLX's own functions, from the library SDL opened (none when SDL went through EGL instead).
    void* glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!glx) return;
    auto redraw = std::make_unique<Redraw>();
    redraw->glx = glx;
    using CurrentContext = void* (*)();
    using QueryContext = int (*)(void* display, void* context, int attribute, int* value);
    using QueryExtensions = const char* (*)(void* display, int screen);
    auto currentContext = reinterpret_cast<CurrentContext>(dlsym(glx, "glXGetCurrentContext"));
    auto queryContext = reinterpret_cast<QueryContext>(dlsym(glx, "glXQueryContext"));
    auto queryExtensions = reinterpret_cast<QueryExtensions>(dlsym(glx, "glXQueryExtensionsString"));
    redraw->currentDisplay = reinterpret_cast<Redraw::CurrentDisplay>(dlsym(glx, "glXGetCurrentDisplay"));
    redraw->currentDrawable = reinterpret_cast<Redraw::CurrentDrawable>(dlsym(glx, "glXGetCurrentDrawable"));
    redraw->copySubBuffer = reinterpret_cast<Redraw::CopySubBuffer>(dlsym(glx, "glXCopySubBufferMESA"));
    redraw->glFlush = reinterpret_cast<Redraw::Flush>(dlsym(glx, "glFlush"));
    if (!currentContext || !queryContext || !queryExtensions || !redraw->currentDisplay || !redraw->currentDrawable ||
        !redraw->copySubBuffer)
        return;
    // The renderer's context is current since SDL made it.
    void* display = redraw->currentDisplay();
    void* context = currentContext();
    constexpr int kGlxScreen = 0x800C;
    int screen = 0;
    if (!display || !context || !redraw->currentDrawable() || queryContext(display, context, kGlxScreen, &screen) != 0)
        return;
    // The driver copies only where it says so (elsewhere the call does nothing at all).
    const char* extensions = queryExtensions(display, screen);
    const std::string name = "GLX_MESA_copy_sub_buffer";
    for (const char* at = extensions ? std::strstr(extensions, name.c_str()) : nullptr; at; at = std::strstr(at + 1, name.c_str())) {
        const char after = at[name.size()];
        if ((at == extensions || at[-1] == ' ') && (after == ' ' || after == '\0')) {
            if (opengl) redraw->copier = GlTextureCopier::create(renderer_);
            redraw_ = std::move(redraw);
            return;
        }
    }
}

bool SdlRenderer::setRedrawChangesOnly(bool on) {
    if (!redraw_) return false;
    if (recording_) drawRecorded(true);
    showDrawn();
    redraw_->on = on;
    redrawAll();
    return on;
}

bool SdlRenderer::redrawsChangesOnly() const { return redraw_ && redraw_->on; }

void SdlRenderer::redrawAll() {
    if (!redraw_) return;
    if (redraw_->copier) redraw_->copier->forget();
    redraw_->damage.invalidate();
    redraw_->wholeUnshown = true;
}

SdlRenderer::~SdlRenderer() {
    context_.reset();  // textures holding our SDL textures now leave them to SDL_DestroyRenderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    surfacePixels_.reset();  // after the surface drawn on them
}

int SdlRenderer::getOutputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::getOutputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

bool SdlRenderer::resizeOffscreen(int widthPixels, int heightPixels) {
    if (!surface_ || widthPixels <= 0 || heightPixels <= 0) return false;
    if (surface_->w == widthPixels && surface_->h == heightPixels) return true;
    std::unique_ptr<ZeroedPages> pixels;
    SDL_Surface* surface = createOffscreenSurface(widthPixels, heightPixels, pixels);
    if (!surface) return false;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return false;
    }
    context_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surfacePixels_ = std::move(pixels);  // the old surface's pages go with it
    redraw_.reset();
    recording_ = false;
    initWithRenderer(renderer, surface);
    return true;
}

void SdlRenderer::beginFrame(const Color4B& clearColor) {
    frameDrawn_ = true;
    targets_.clear();
    SDL_SetRenderTarget(renderer_, nullptr);
    pixelsPerPoint_ = Director::getInstance()->getFrameScale();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    outputHeight_ = float(height);
    clearColor_ = clearColor;
    recording_ = redraw_ && redraw_->on;
    if (recording_) {
        // Cleared where it is redrawn, at the end.
        ++redraw_->frame;
        redraw_->damage.begin(width, height, Signature().add(&clearColor, sizeof clearColor).value());
        return;
    }
    redrawnShare_ = 1;
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::mapToPixels(const Vec2& points, float& x, float& y) const {
    x = points.x * pixelsPerPoint_;
    y = outputHeight_ - points.y * pixelsPerPoint_;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, int rowsNeeded) {
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    bool ours = data && data->context.lock() == context_;
    if (ours && (data->isTarget || (data->version == texture->getPixelsVersion() && data->rows >= rowsNeeded)))
        return data->texture;
    // The rows decoded so far (a picture a frame draws only the top of may have no more), or the
    // whole picture when this draw reaches lower.
    int rows = 0;
    if (texture->getPixelsDecodedSoFar(rows).empty() || rows < rowsNeeded)
        rows = texture->hasPixels() ? texture->getPixelsHigh() : 0;
    if (rows == 0) return ours ? data->texture : nullptr;
    // Draws of it kept for the end of the frame show the picture it has now: they are drawn first.
    if (ours && recording_ && data->recordedInFrame == redraw_->frame) {
        flush();
        drawRecorded(true);
    }
    // Our SDL texture is filled again where the size still fits, else a new one is made.
    int w = 0, h = 0;
    if (ours && data->texture) SDL_QueryTexture(data->texture, nullptr, nullptr, &w, &h);
    if (!ours || !data->texture || w != texture->getPixelsWide() || h != texture->getPixelsHigh()) {
        data = newTextureData(renderer_, context_, texture, SDL_TEXTUREACCESS_STATIC, premultiplied_);
        if (!data) return nullptr;
    }
    data->opaque = upload(data->texture, texture, rows);
    data->serial = newPictureSerial();
    data->version = texture->getPixelsVersion();
    data->rows = rows;
    // SDL holds the picture now; a picture read from a file is read again should it be needed.
    texture->releasePixels();
    return data->texture;
}

void SdlRenderer::prepare(Texture2D* texture) {
    auto* data = texture ? dynamic_cast<SdlTextureData*>(texture->getBackendData()) : nullptr;
    if (!texture || (data && data->context.lock() == context_)) return;
    data = newTextureData(renderer_, context_, texture, SDL_TEXTUREACCESS_STATIC, premultiplied_);
    if (data) data->version = ~texture->getPixelsVersion();  // stale: textureFor uploads the pixels into it
}

bool SdlRenderer::streamsPicture(const Texture2D* texture, bool alone) const {
    if (!texture || streamedPictureBytes_ == 0 || !texture->isAwaitingFirstDecode()) return false;
    return alone || size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4 >= streamedPictureBytes_;
}

bool SdlRenderer::streamPicture(Texture2D* texture) {
    if (!texture || !texture->isAwaitingFirstDecode()) return false;
    prepare(texture);
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    if (!data || data->context.lock() != context_ || !data->texture) return false;
    const int width = texture->getPixelsWide();
    const bool premultiplied = premultiplied_;
    bool opaque = premultiplied;
    SDL_Texture* sdlTexture = data->texture;
    const bool streamed = Image::decodeFileInBands(texture->getPath(), width, texture->getPixelsHigh(),
                                                   [&](int firstRow, int rows, uint8_t* pixels) {
        if (premultiplied) opaque = premultiply(pixels, pixels, size_t(width) * size_t(rows) * 4) && opaque;
        const SDL_Rect band{0, firstRow, width, rows};
        SDL_UpdateTexture(sdlTexture, &band, pixels, width * 4);
    });
    if (!streamed) {
        // Another kind of file, or a damaged one: decoded whole as any other picture (and, as any
        // other, drawn from a texture of its own if it decodes, or not at all).
        texture->setBackendData(nullptr);
        texture->hasPixels();
        return false;
    }
    data->version = texture->getPixelsVersion();
    data->serial = newPictureSerial();
    data->rows = texture->getPixelsHigh();
    data->opaque = opaque;
    return true;
}

bool SdlRenderer::upload(SDL_Texture* sdlTexture, Texture2D* texture, int rows) {
    // The top `rows` rows: all of them, or as many as a picture decoded in part has.
    int decodedRows = 0;
    const std::vector<uint8_t>& pixels =
        rows < texture->getPixelsHigh() ? texture->getPixelsDecodedSoFar(decodedRows) : texture->getPixels();
    const SDL_Rect area{0, 0, texture->getPixelsWide(), rows};
    const int pitch = texture->getPixelsWide() * 4;
    const bool whole = rows == texture->getPixelsHigh();  // a picture put there in part is not known opaque
    std::vector<uint8_t> taken;
    bool opaque = false;
    if (premultiplied_ && texture->takePixels(taken)) {
        // A picture read from a file is read again should it be needed: its own pixels are
        // premultiplied where they are and let go once SDL has them, with no second copy.
        opaque = premultiply(taken.data(), taken.data(), taken.size()) && whole;
        SDL_UpdateTexture(sdlTexture, &area, taken.data(), pitch);
    } else if (premultiplied_) {
        scratch_.resize(pixels.size());
        opaque = premultiply(pixels.data(), scratch_.data(), pixels.size()) && whole;
        SDL_UpdateTexture(sdlTexture, &area, scratch_.data(), pitch);
        // Small pictures that change (text) come back; a sheet goes up once, keep no copy of it.
        if (scratch_.capacity() > (1u << 20)) std::vector<uint8_t>().swap(scratch_);
    } else {
        // Drawn as they are: opaque ones draw the same blended or not (see flush).
        opaque = whole && allOpaque(pixels.data(), pixels.size());
        SDL_UpdateTexture(sdlTexture, &area, pixels.data(), pitch);
    }
    return opaque;
}

namespace {

// SDL's software renderer draws two triangles that form an upright rectangle as a plain copy,
// and gets that wrong when the texture runs across the rectangle (a sheet frame stored turned,
// or a picture turned by exactly 90°). Such triangles are split in three around their centre,
// which no longer pairs up into a rectangle and draws as true triangles.
bool isTransposed(const Vertex& a, const Vertex& b, const Vertex& c) {
    Vec2 e1 = b.position - a.position, e2 = c.position - a.position;
    float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-12f) return false;
    float f1 = b.texCoord.x - a.texCoord.x, f2 = c.texCoord.x - a.texCoord.x;
    float dudx = (f1 * e2.y - f2 * e1.y) / det, dudy = (e1.x * f2 - e2.x * f1) / det;
    return std::fabs(dudx) < std::fabs(dudy);
}

Vertex centreOf(const Vertex& a, const Vertex& b, const Vertex& c) {
    auto mean = [](uint8_t x, uint8_t y, uint8_t z) { return uint8_t((int(x) + int(y) + int(z)) / 3); };
    return {(a.position + b.position + c.position) / 3, Color4B(mean(a.color.r, b.color.r, c.color.r),
            mean(a.color.g, b.color.g, c.color.g), mean(a.color.b, b.color.b, c.color.b), mean(a.color.a, b.color.a, c.color.a)),
            (a.texCoord + b.texCoord + c.texCoord) / 3};
}

} // namespace

// A quad whose texture runs across it, put in the vertex order of an upright picture turned by
// the scene graph, which SDL's rectangle path draws exactly: the corners ordered by texture
// coordinates (bottom-left, bottom-right, top-left, top-right of the picture).
bool canonicalQuad(const Vertex* v, Vertex out[4]) {
    float u0 = v[0].texCoord.x, u1 = u0, v0 = v[0].texCoord.y, v1 = v0;
    for (int i = 1; i < 4; ++i) {
        u0 = std::min(u0, v[i].texCoord.x); u1 = std::max(u1, v[i].texCoord.x);
        v0 = std::min(v0, v[i].texCoord.y); v1 = std::max(v1, v[i].texCoord.y);
    }
    bool filled[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        bool left = std::fabs(v[i].texCoord.x - u0) < std::fabs(v[i].texCoord.x - u1);
        bool bottom = std::fabs(v[i].texCoord.y - v1) < std::fabs(v[i].texCoord.y - v0);
        int role = (bottom ? 0 : 2) + (left ? 0 : 1);
        if (filled[role]) return false;  // not a rectangle of the texture
        filled[role] = true;
        out[role] = v[i];
    }
    return true;
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                                size_t indexCount, BlendMode blend) {
    if (texture && vertexCount == 4 && indexCount == 6 && isTransposed(vertices[indices[0]], vertices[indices[1]], vertices[indices[2]])) {
        Vertex quad[4];
        static const int quadIndices[6] = {0, 1, 2, 2, 1, 3};
        if (canonicalQuad(vertices, quad)) {
            drawBatched(texture, quad, 4, quadIndices, 6, blend);
            return;
        }
    }
    bool anyTransposed = false;
    if (texture) {
        for (size_t i = 0; i + 2 < indexCount && !anyTransposed; i += 3)
            anyTransposed = isTransposed(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
    if (!anyTransposed) {
        drawBatched(texture, vertices, vertexCount, indices, indexCount, blend);
        return;
    }
    std::vector<Vertex> split(vertices, vertices + vertexCount);
    std::vector<int> splitIndices;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (!isTransposed(vertices[a], vertices[b], vertices[c])) {
            splitIndices.insert(splitIndices.end(), {a, b, c});
            continue;
        }
        int m = int(split.size());
        split.push_back(centreOf(vertices[a], vertices[b], vertices[c]));
        splitIndices.insert(splitIndices.end(), {a, b, m, b, c, m, c, a, m});
    }
    drawBatched(texture, split.data(), split.size(), splitIndices.data(), splitIndices.size(), blend);
}

void SdlRenderer::drawBatched(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                              size_t indexCount, BlendMode blend) {
    count(indexCount);
    if (vertexCount == 0 || indexCount == 0) return;
    SDL_Texture* sdlTexture = nullptr;
    bool premultiplied = premultiplied_, opaqueTexture = true;  // a plain colour covers as its alpha says
    uint64_t picture = 0;  // serial of what the texture shows
    if (texture) {
        float lowest = 0;  // the lowest texture coordinate drawn: how much of the picture must be up
        for (size_t i = 0; i < vertexCount; ++i) lowest = std::max(lowest, vertices[i].texCoord.y);
        sdlTexture = textureFor(texture, texture->rowsReachedBy(lowest));
        if (!sdlTexture) return;  // a texture with nothing to show yet
        auto* data = static_cast<SdlTextureData*>(texture->getBackendData());
        premultiplied = data->premultiplied;
        opaqueTexture = data->opaque;
        picture = data->serial;
        if (recording_) data->recordedInFrame = redraw_->frame;
    }
    // Premultiplied draws of both blends share a batch; the others batch by blend.
    const bool sameBlend = premultiplied ? batchPremultiplied_ : !batchPremultiplied_ && blend == batchBlend_;
    if (!batchIndices_.empty() && (sdlTexture != batchTexture_ || !sameBlend || batchTextured_ != bool(texture)))
        flush();
    batchTexture_ = sdlTexture;
    batchPicture_ = picture;
    batchBlend_ = blend;
    batchPremultiplied_ = premultiplied;
    batchTextured_ = texture != nullptr;
    batchAntiAliased_ = texture && texture->isAntiAliased();
    int base = int(batchColor_.size());
    const bool additive = blend == BlendMode::ADDITIVE;
    batchOpaque_ = batchOpaque_ && opaqueTexture && !additive;
    for (size_t i = 0; i < vertexCount; ++i) {
        float x, y;
        mapToPixels(vertices[i].position, x, y);
        batchXY_.push_back(x);
        batchXY_.push_back(y);
        Color4B c = vertices[i].color;
        if (premultiplied) c = Color4B(times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), additive ? 0 : c.a);
        batchOpaque_ = batchOpaque_ && c.a == 255;
        batchColor_.push_back(c);
        batchUV_.push_back(vertices[i].texCoord.x);
        batchUV_.push_back(vertices[i].texCoord.y);
    }
    for (size_t i = 0; i < indexCount; ++i) batchIndices_.push_back(base + indices[i]);
    if (recording_) {
        // What decides the draw's pixels, and the box of pixels it reaches.
        const float* xy = &batchXY_[2 * size_t(base)];
        const Box box = boxOf(xy, vertexCount);
        Signature signature;
        signature.add(picture).add(uint64_t(blend)).add(xy, 2 * vertexCount * sizeof(float));
        signature.add(&batchColor_[size_t(base)], vertexCount * sizeof(Color4B));
        signature.add(&batchUV_[2 * size_t(base)], 2 * vertexCount * sizeof(float)).add(indices, indexCount * sizeof(int));
        redraw_->damage.add(box.left, box.top, box.right, box.bottom, signature.value());
    }
    if (batchOneToOne_ && batchAntiAliased_)
        batchOneToOne_ = vertexCount == 4 && indexCount == 6 &&
                         lastQuadShowsTexelsOneToOne(texture->getPixelsWide(), texture->getPixelsHigh());
}

// Whether the quad last added to the batch shows the texture's texels one to one on whole
// pixels, upright or mirrored (a background picture at its own size, a bar of the HUD). Then
// every pixel's centre falls on a texel's centre, where blending the four nearest texels gives
// exactly the nearest one: such a batch samples the nearest texel, which costs a software
// rasteriser far less over a full-screen picture and draws the same pixels.
bool SdlRenderer::lastQuadShowsTexelsOneToOne(int textureWide, int textureHigh) const {
    const size_t first = batchColor_.size() - 4;
    return texelsShownOneToOne(&batchXY_[2 * first], &batchUV_[2 * first], textureWide, textureHigh).has_value();
}

void SdlRenderer::flush() {
    if (batchIndices_.empty()) return;
    // A batch that covers what is behind it wherever it draws (an opaque picture at full opacity)
    // draws the same without blending, which a software rasteriser does for less.
    const SDL_BlendMode mode = batchOpaque_ ? SDL_BLENDMODE_NONE
                                            : batchPremultiplied_ ? premultipliedBlend() : sdlBlend(batchBlend_);
    const SDL_ScaleMode sampling = batchAntiAliased_ && !batchOneToOne_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (recording_) {
        Redraw& r = *redraw_;
        r.batches.push_back({batchTexture_, batchPicture_, int(mode), int(sampling), r.colors.size(), batchColor_.size(),
                             r.indices.size(), batchIndices_.size()});
        r.xy.insert(r.xy.end(), batchXY_.begin(), batchXY_.end());
        r.uv.insert(r.uv.end(), batchUV_.begin(), batchUV_.end());
        r.colors.insert(r.colors.end(), batchColor_.begin(), batchColor_.end());
        r.indices.insert(r.indices.end(), batchIndices_.begin(), batchIndices_.end());
    } else {
        submit(batchTexture_, int(mode), int(sampling), batchXY_.data(), batchColor_.data(), batchUV_.data(),
               int(batchColor_.size()), batchIndices_.data(), int(batchIndices_.size()));
    }
    batchXY_.clear();
    batchColor_.clear();
    batchUV_.clear();
    batchIndices_.clear();
    batchOneToOne_ = true;
    batchOpaque_ = true;
}

void SdlRenderer::submit(SDL_Texture* texture, int blendMode, int sampling, const float* xy, const Color4B* colors,
                         const float* uv, int vertexCount, const int* indices, int indexCount) {
    const auto mode = SDL_BlendMode(blendMode);
    if (texture) {
        SDL_ScaleMode current = SDL_ScaleMode(sampling);
        if (SDL_GetTextureScaleMode(texture, &current) == 0 && current != SDL_ScaleMode(sampling)) {
            // SDL may still hold earlier draws of this texture: they keep the sampling they were made with.
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(texture, SDL_ScaleMode(sampling));
        }
        SDL_SetTextureBlendMode(texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    ++batchesSubmitted_;
    SDL_RenderGeometryRaw(renderer_, texture, xy, int(2 * sizeof(float)), reinterpret_cast<const SDL_Color*>(colors),
                          int(sizeof(Color4B)), uv, int(2 * sizeof(float)), vertexCount, indices, indexCount,
                          int(sizeof(int)));
}

void SdlRenderer::drawRecorded(bool whole) {
    Redraw& r = *redraw_;
    recording_ = false;
    const PixelRect all{0, 0, getOutputWidth(), getOutputHeight()};
    const std::vector<PixelRect>* rects = nullptr;
    if (whole) r.damage.invalidate();  // not every draw left its signature: the next frame is drawn whole too
    else rects = &r.damage.finish();
    showDrawn();  // the last frame, before anything of this one reaches the window
    auto submitBatch = [&](const Redraw::Batch& batch, const int* indices, size_t indexCount) {
        submit(batch.texture, batch.blendMode, batch.sampling, &r.xy[2 * batch.firstVertex], &r.colors[batch.firstVertex],
               &r.uv[2 * batch.firstVertex], int(batch.vertexCount), indices, int(indexCount));
    };
    const Box covered = r.firstBatchCovers();
    PixelRect seen{};
    const auto shown = r.copyableFirstBatch(covered, all, seen);
    // A first batch to copy is first taken from a frame drawn whole: one drawn so anyway, or else
    // the second frame in a row that shows it (one that changes every frame never makes every
    // frame drawn whole).
    const bool drawnWhole = whole || (rects->size() == 1 && rects->front() == all);
    const bool capture = shown && r.copier->wants(*shown) && (drawnWhole || shown == r.lastShown);
    r.lastShown = shown;
    if (drawnWhole || capture) {
        SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
        SDL_RenderClear(renderer_);
        for (size_t b = 0; b < r.batches.size(); ++b) {
            const Redraw::Batch& batch = r.batches[b];
            submitBatch(batch, &r.indices[batch.firstIndex], batch.indexCount);
            if (b == 0 && capture) r.copier->capture(*shown, seen, all.h);
        }
        r.wholeUnshown = true;
        redrawnShare_ = 1;
    } else {
        // Each triangle's box, to hand each rectangle only the triangles that reach it.
        r.boxes.resize(r.indices.size() / 3);
        for (const Redraw::Batch& batch : r.batches) {
            const float* xy = &r.xy[2 * batch.firstVertex];
            for (size_t i = batch.firstIndex; i + 2 < batch.firstIndex + batch.indexCount; i += 3) {
                const float* a = &xy[2 * r.indices[i]];
                const float* b = &xy[2 * r.indices[i + 1]];
                const float* c = &xy[2 * r.indices[i + 2]];
                r.boxes[i / 3] = {std::min({a[0], b[0], c[0]}), std::min({a[1], b[1], c[1]}), std::max({a[0], b[0], c[0]}),
                                  std::max({a[1], b[1], c[1]})};
            }
        }
        const bool firstCopied = shown && r.copyFirstBatch(*shown, seen, covered, *rects, all.h);
        // A software rasteriser's drawing threads start on what was handed over only when it is
        // flushed. The smaller rectangles go first, and once they hold a tenth of the pixels
        // redrawn the drawing is started, to go on while the rest is handed over.
        r.order.assign(rects->begin(), rects->end());
        std::sort(r.order.begin(), r.order.end(), [](const PixelRect& a, const PixelRect& b) { return area(a) < area(b); });
        uint64_t handedOver = 0, redrawn = 0;
        for (const PixelRect& rect : r.order) redrawn += area(rect);
        bool started = !r.glFlush;
        for (const PixelRect& rect : r.order) {
            if (!started && handedOver * kStartDrawingAfterShare >= redrawn && handedOver > 0) {
                SDL_RenderFlush(renderer_);
                r.glFlush();
                started = true;
            }
            handedOver += area(rect);
            const SDL_Rect clip{rect.x, rect.y, rect.w, rect.h};
            SDL_RenderSetClipRect(renderer_, &clip);
            const float left = float(rect.x), top = float(rect.y), right = float(rect.x + rect.w), bottom = float(rect.y + rect.h);
            if (!covered.covers(rect)) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
                SDL_RenderFillRect(renderer_, &clip);
            }
            const bool copied = firstCopied && covered.covers(rect);
            for (size_t b = copied ? 1 : 0; b < r.batches.size(); ++b) {
                const Redraw::Batch& batch = r.batches[b];
                r.clipped.clear();
                for (size_t i = batch.firstIndex; i + 2 < batch.firstIndex + batch.indexCount; i += 3) {
                    const Box& box = r.boxes[i / 3];
                    // Reaching into the rectangle, or placed nowhere (left to SDL, as a whole frame would).
                    if (!(box.right < left || box.left > right || box.bottom < top || box.top > bottom))
                        r.clipped.insert(r.clipped.end(), {r.indices[i], r.indices[i + 1], r.indices[i + 2]});
                }
                if (!r.clipped.empty()) submitBatch(batch, r.clipped.data(), r.clipped.size());
            }
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (!r.wholeUnshown) r.unshown.insert(r.unshown.end(), rects->begin(), rects->end());
        redrawnShare_ = r.damage.redrawnShare();
    }
    r.batches.clear();
    r.xy.clear();
    r.uv.clear();
    r.colors.clear();
    r.indices.clear();
}

void SdlRenderer::endFrame() {
    flush();
    while (!targets_.empty()) endTarget();
    if (recording_) drawRecorded(false);
    if (!captures_.empty()) {
        std::vector<FrameCallback> captures;
        captures.swap(captures_);
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (readPixels(rgba, width, height)) {
            for (auto& callback : captures) callback(rgba, width, height);
        }
    }
    if (presentOnEndFrame_) present();
}

void SdlRenderer::present() {
    if (!frameDrawn_) {
        // Nothing new drawn (the frame loop is stopped): keep showing the last frame rather than
        // a back buffer of unknown content (once it is on the screen).
        showDrawn();
        return;
    }
    flush();
    if (recording_) drawRecorded(false);
    frameDrawn_ = false;
    if (!redraw_ || !redraw_->on || !redraw_->copySubBuffer) {
        SDL_RenderPresent(renderer_);
        if (redraw_) redraw_->unshown.clear();  // all shown
        return;
    }
    // The driver draws the frame from here on, while the game works out the next one; it goes
    // on the screen as that one starts drawing, or at showDrawn.
    Redraw& r = *redraw_;
    r.drawing = true;
    if (!r.glFlush) {
        showDrawn();
        return;
    }
    SDL_RenderFlush(renderer_);
    r.glFlush();
}

void SdlRenderer::showDrawn() {
    if (!redraw_ || !redraw_->drawing) return;
    // Shown by copying what changed to the screen (in OpenGL's rows, counted from the bottom).
    Redraw& r = *redraw_;
    r.drawing = false;
    SDL_RenderFlush(renderer_);  // also makes the renderer's context current
    void* display = r.currentDisplay();
    const unsigned long drawable = r.currentDrawable();
    const int width = getOutputWidth(), height = getOutputHeight();
    if (display && drawable) {
        auto copy = [&](const PixelRect& rect) { r.copySubBuffer(display, drawable, rect.x, height - rect.y - rect.h, rect.w, rect.h); };
        if (r.wholeUnshown) {
            copy({0, 0, width, height});
        } else if (!r.unshown.empty()) {
            // Each copy is a round trip to the X server: the rectangles go as one, their bounding
            // box, unless that is more than twice as many pixels (changes far apart).
            PixelRect box = r.unshown.front();
            uint64_t changed = 0;
            for (const PixelRect& rect : r.unshown) {
                box = around(box, rect);
                changed += area(rect);
            }
            if (area(box) <= 2 * changed) copy(box);
            else
                for (const PixelRect& rect : r.unshown) copy(rect);
        }
    } else {
        SDL_RenderPresent(renderer_);
        redrawAll();
    }
    r.unshown.clear();
    r.wholeUnshown = false;
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    flush();
    if (recording_) drawRecorded(true);
    SDL_Rect viewport;
    if (targets_.empty()) {
        width = getOutputWidth();
        height = getOutputHeight();
    } else {
        SDL_QueryTexture(targets_.back().texture, nullptr, nullptr, &width, &height);
    }
    if (width <= 0 || height <= 0) return false;
    viewport = {0, 0, width, height};
    rgba.resize(size_t(width) * size_t(height) * 4);
    return SDL_RenderReadPixels(renderer_, &viewport, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

bool SdlRenderer::saveFrameAsPng(const std::string& path) {
    if (surface_ && targets_.empty() && surface_->format->format == SDL_PIXELFORMAT_RGBA32) {
        // Offscreen the frame is our own surface: written from where it was drawn, no copy.
        flush();
        SDL_RenderFlush(renderer_);
        SDL_LockSurface(surface_);
        bool ok = Image::writePng(path, static_cast<const uint8_t*>(surface_->pixels), surface_->w, surface_->h,
                                  size_t(surface_->pitch));
        SDL_UnlockSurface(surface_);
        return ok;
    }
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!readPixels(rgba, width, height)) return false;
    return Image::writePng(path, rgba.data(), width, height);
}

bool SdlRenderer::beginTarget(Texture2D* target, float pixelsPerPoint, const Color4B* clear) {
    if (!target) return false;
    flush();
    // Draws into the output kept till the frame's end would be drawn after the target's new
    // pixels: they are drawn now, and the rest of the frame as it comes.
    if (recording_) drawRecorded(true);
    auto* data = dynamic_cast<SdlTextureData*>(target->getBackendData());
    if (!data || data->context.lock() != context_ || !data->isTarget) {
        // Render targets stay as drawn, never premultiplied.
        data = newTextureData(renderer_, context_, target, SDL_TEXTUREACCESS_TARGET, false);
        if (!data) return false;
        data->version = target->getPixelsVersion();
        // Start from the pixels the texture already has (a fresh target is transparent).
        SDL_SetRenderTarget(renderer_, data->texture);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        if (target->hasPixels()) SDL_UpdateTexture(data->texture, nullptr, target->getPixels().data(), target->getPixelsWide() * 4);
    }
    // Save the outer mapping to restore it in endTarget.
    data->serial = newPictureSerial();  // what it shows is drawn anew
    targets_.push_back({data->texture, pixelsPerPoint_, outputHeight_});
    SDL_SetRenderTarget(renderer_, data->texture);
    pixelsPerPoint_ = pixelsPerPoint;
    outputHeight_ = float(target->getPixelsHigh());
    if (clear) {
        SDL_SetRenderDrawColor(renderer_, clear->r, clear->g, clear->b, clear->a);
        SDL_RenderClear(renderer_);
    }
    return true;
}

void SdlRenderer::endTarget() {
    if (targets_.empty()) return;
    flush();
    Target finished = targets_.back();
    targets_.pop_back();
    pixelsPerPoint_ = finished.pixelsPerPoint;
    outputHeight_ = finished.heightPixels;
    SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : targets_.back().texture);
}

bool SdlRenderer::readTargetPixels(Texture2D* target) {
    auto* data = target ? dynamic_cast<SdlTextureData*>(target->getBackendData()) : nullptr;
    if (!data || !data->isTarget || data->context.lock() != context_) return false;
    flush();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, data->texture);
    int width = target->getPixelsWide(), height = target->getPixelsHigh();
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    SDL_Rect all{0, 0, width, height};
    bool ok = SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) return false;
    target->setPixels(std::move(rgba), width, height);
    data->version = target->getPixelsVersion();
    return true;
}

} // namespace engine
