#pragma once
// Drawing node trees into a texture of its own.
//
// The texture is width × height points (pixels = points × content scale factor). Between
// `begin` and `end`, `visitNode` draws a node with its position taken in the texture's space
// (origin bottom-left). On the SDL backend that is a target texture; on the Null backend the
// texture only has its size. The node shows its texture through a sprite child; `saveToFile`
// writes a PNG of it.

#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class Image;
class Renderer;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int widthPoints, int heightPoints);
    bool initWithSize(int widthPoints, int heightPoints);

    // Starts drawing into the texture (keeping what it holds), or after clearing it.
    void begin();
    void beginWithClear(const Color4B& color);
    // Draws `node` (and its children) into the texture; only between begin and end.
    void visitNode(Node* node);
    void end();
    // Clears to a colour at once (begin with clear, end).
    void clear(const Color4B& color);
    // begin with clear, draw one node, end.
    void render(Node* node, const Color4B& clearColor);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_.get(); }
    // True between begin and end when a drawing backend took the texture as its target.
    bool isDrawing() const { return drawing_; }

    // The texture's pixels (read back from the backend); null on the Null backend.
    Image* newImage();
    // Writes the texture as a PNG; false on the Null backend or when the file cannot be written.
    bool saveToFile(const std::string& fullPath);

private:
    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // child
    bool drawing_ = false;
    bool begun_ = false;
};

} // namespace engine
