#pragma once
// The drawing interface the scene graph speaks. Positions are in world (window) points; the
// backend maps them to pixels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position;   // world points
    Color4B color;   // multiplied with the texture
    Vec2 texCoord;   // 0..1 across the texture
};

enum class BlendMode { NORMAL, ADDITIVE };

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color4B& clearColor) = 0;
    // Draws indexed triangles; a null texture paints the vertex colours.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                               const int* indices, size_t indexCount, BlendMode blend) = 0;
    virtual void endFrame() = 0;
    // True when nothing reaches a screen or an image (the headless Null backend).
    virtual bool isNull() const { return false; }
    // Makes room for a texture whose pixels are still to come (a frame does this while it waits
    // for pictures to decode), so that its first draw only has to copy them in. Optional.
    virtual void prepare(Texture2D*) {}
    // True when the backend takes `texture`'s picture file (one awaiting its first decode)
    // straight into its own copy a band of rows at a time (`streamPicture`) rather than decoded
    // whole: a frame then leaves it to the backend instead of decoding it. `alone`: it is the
    // only picture the frame has to decode (none would be decoded beside it). Optional.
    virtual bool streamsPicture(const Texture2D*, bool /*alone*/) const { return false; }
    // Decodes the picture into the backend's copy a band at a time, so it never exists whole in
    // memory; false, with the texture to be decoded and uploaded whole at its draw, when the
    // backend or the file does not allow it.
    virtual bool streamPicture(Texture2D*) { return false; }

    // Draws the quad of four vertices (bottom-left, bottom-right, top-left, top-right).
    void drawQuad(Texture2D* texture, const Vertex quad[4], BlendMode blend);
    uint64_t getTrianglesDrawn() const { return triangles_; }
    uint64_t getDrawCalls() const { return drawCalls_; }
    void resetCounters() { triangles_ = drawCalls_ = 0; }

protected:
    void count(size_t indexCount) { triangles_ += indexCount / 3; ++drawCalls_; }

private:
    uint64_t triangles_ = 0, drawCalls_ = 0;
};

// Draws nothing; counts what it was asked to draw.
class NullRenderer : public Renderer {
public:
    void beginFrame(const Color4B&) override {}
    void drawTriangles(Texture2D*, const Vertex*, size_t, const int*, size_t indexCount, BlendMode) override {
        count(indexCount);
    }
    void endFrame() override {}
    bool isNull() const override { return true; }
};

// Keeps what it is asked to draw, to draw it later into another renderer: a frame is visited
// once into it, the pictures it draws are made ready (decoded together), and then it is drawn
// through the real backend exactly as the visit asked.
class DrawRecorder : public Renderer {
public:
    // `isNull` answers as the renderer the recording is for would (text draws nothing on Null).
    explicit DrawRecorder(bool isNull) : isNull_(isNull) {}
    void beginFrame(const Color4B&) override {}
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount, BlendMode blend) override;
    void endFrame() override {}
    bool isNull() const override { return isNull_; }

    // The textures drawn so far, each once, in the order first drawn.
    const std::vector<Texture2D*>& getTextures() const { return textures_; }
    // The rows from the top of `texture` its draws reach (Texture2D::rowsReachedBy); 0 for a
    // texture not drawn.
    int getRowsDrawn(Texture2D* texture) const;
    // Makes the same draw calls, in the same order, into `renderer`, calling `beforeFirstDraw`
    // (when given) with each texture before its first draw; the recording is emptied.
    void replay(Renderer& renderer, const std::function<void(Texture2D*)>& beforeFirstDraw = {});

private:
    struct Call {
        Texture2D* texture;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
        BlendMode blend;
        bool firstDraw;  // of its texture
    };
    bool isNull_;
    std::vector<Call> calls_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Texture2D*> textures_;
    std::vector<float> lowest_;  // of each texture, the lowest texture coordinate drawn
    std::unordered_map<Texture2D*, size_t> seen_;  // where in textures_
};

} // namespace engine
