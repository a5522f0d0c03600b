#include "render/GlTextureCopier.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace engine {

struct GlTextureCopier::Gl {
    void(APIENTRY* getIntegerv)(GLenum, GLint*) = nullptr;
    GLboolean(APIENTRY* isEnabled)(GLenum) = nullptr;
    void(APIENTRY* enable)(GLenum) = nullptr;
    void(APIENTRY* disable)(GLenum) = nullptr;
    GLenum(APIENTRY* getError)() = nullptr;
    void(APIENTRY* genTextures)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* bindTexture)(GLenum, GLuint) = nullptr;
    void(APIENTRY* texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    template <typename F>
    static bool load(F& function, const char* name) {
        function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
        return function != nullptr;
    }
    bool loadAll() {
        return load(getIntegerv, "glGetIntegerv") && load(isEnabled, "glIsEnabled") && load(enable, "glEnable") &&
               load(disable, "glDisable") && load(getError, "glGetError") && load(genTextures, "glGenTextures") && load(bindTexture, "glBindTexture") &&
               load(texImage2D, "glTexImage2D") && load(genFramebuffers, "glGenFramebuffers") &&
               load(bindFramebuffer, "glBindFramebuffer") && load(framebufferTexture2D, "glFramebufferTexture2D") &&
               load(checkFramebufferStatus, "glCheckFramebufferStatus") && load(blitFramebuffer, "glBlitFramebuffer");
    }
};

namespace {

// The framebuffers SDL bound and its scissor test (which would clip a blit), off while we blit
// and put back as they were found.
class Blitting {
public:
    explicit Blitting(const GlTextureCopier::Gl& gl) : gl_(gl) {
        gl.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        gl.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        scissor_ = gl.isEnabled(GL_SCISSOR_TEST);
        if (scissor_) gl.disable(GL_SCISSOR_TEST);
    }
    ~Blitting() {
        gl_.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
        gl_.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
        if (scissor_) gl_.enable(GL_SCISSOR_TEST);
    }
    Blitting(const Blitting&) = delete;
    Blitting& operator=(const Blitting&) = delete;

    GLuint window() const { return GLuint(draw_); }  // the framebuffer SDL draws the frame into

private:
    const GlTextureCopier::Gl& gl_;
    GLint read_ = 0, draw_ = 0;
    bool scissor_ = false;
};

// Makes the context of the renderer of `texture` current: SDL does so as it binds one of its
// textures, and binds its textures anew as it next draws them.
bool makeCurrent(SDL_Texture* texture) {
    if (SDL_GL_BindTexture(texture, nullptr, nullptr) != 0) return false;
    SDL_GL_UnbindTexture(texture);
    return true;
}

// Errors that calls before ours left.
void dropErrors(const GlTextureCopier::Gl& gl) {
    for (int i = 0; i < 8; ++i)  // a lost context may report itself for ever
        if (gl.getError() == GL_NO_ERROR) return;
}

} // namespace

std::unique_ptr<GlTextureCopier> GlTextureCopier::create(SDL_Renderer* renderer) {
    if (!renderer || !SDL_GL_GetCurrentContext()) return nullptr;
    // Framebuffer objects and their blits: OpenGL 3.0, or this extension before it.
    if (!SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) return nullptr;
    auto gl = std::make_unique<Gl>();
    if (!gl->loadAll()) return nullptr;
    std::unique_ptr<GlTextureCopier> copier(new GlTextureCopier());
    copier->renderer_ = renderer;
    copier->gl_ = std::move(gl);
    return copier;
}

// Our texture and framebuffer go with the renderer's context, which SDL destroys with the renderer.
GlTextureCopier::~GlTextureCopier() = default;

void GlTextureCopier::capture(const Picture& shown, const PixelRect& from, int outputHigh) {
    held_ = {};
    if (broken_) return;
    // What SDL still holds of the frame lands first.
    SDL_RenderFlush(renderer_);
    if (!shown.texture || from.w <= 0 || from.h <= 0 || !makeCurrent(shown.texture)) {
        broken_ = true;
        return;
    }
    const Gl& gl = *gl_;
    if (!texture_) gl.genTextures(1, &texture_);
    if (!framebuffer_) gl.genFramebuffers(1, &framebuffer_);
    if (from.w != wide_ || from.h != high_) {
        // Of an unsized format given in the window's byte order (blue, green, red, alpha), which
        // Mesa's software rasteriser keeps as it keeps the window's pixels.
        gl.bindTexture(GL_TEXTURE_2D, texture_);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, from.w, from.h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.bindTexture(GL_TEXTURE_2D, 0);  // as makeCurrent left it
        wide_ = from.w;
        high_ = from.h;
    }
    Blitting blitting(gl);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, blitting.window());
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (gl.checkFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        broken_ = true;  // the driver will not draw into such a texture
        return;
    }
    // Upside down, as in copy. A blit the driver refuses (from a window of samples, say) leaves
    // nothing to copy from.
    dropErrors(gl);
    gl.blitFramebuffer(from.x, outputHigh - from.y - from.h, from.x + from.w, outputHigh - from.y, 0, from.h, from.w, 0,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (gl.getError() != GL_NO_ERROR) {
        broken_ = true;
        return;
    }
    held_ = shown;
}

bool GlTextureCopier::copy(const Picture& shown, const std::vector<Copy>& copies, int outputHigh) {
    if (!holds(shown) || copies.empty()) return false;
    for (const Copy& c : copies) {
        if (c.fromX < 0 || c.fromY < 0 || c.fromX + c.to.w > wide_ || c.fromY + c.to.h > high_) return false;
    }
    SDL_RenderFlush(renderer_);
    if (!makeCurrent(shown.texture)) return false;
    const Gl& gl = *gl_;
    Blitting blitting(gl);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Our texture has the top row first; the window counts its rows from the bottom. Both ranges
    // of rows are given upside down, which turns the picture the right way up and to a software
    // rasteriser (which keeps the window's top row first too) is a copy with no flip.
    for (const Copy& c : copies) {
        const PixelRect& to = c.to;
        gl.blitFramebuffer(c.fromX, c.fromY + to.h, c.fromX + to.w, c.fromY, to.x, outputHigh - to.y - to.h,
                           to.x + to.w, outputHigh - to.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return true;
}

} // namespace engine
