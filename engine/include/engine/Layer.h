#pragma once
// Layers fill the window and sit at the origin; LayerColor also paints itself in one colour.

#include "engine/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // Additive or normal blending of the painted colour.
    void setAdditive(bool additive) { additive_ = additive; }

private:
    bool additive_ = false;
};

} // namespace engine
