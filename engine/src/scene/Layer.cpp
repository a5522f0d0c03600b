/*
 * Provides a node that starts at the size of the window, and a variant that fills its rectangle
 * with one colour. The colour layer's init functions all end in the three-argument initWithColor,
 * which stores colour, opacity and size in the node's own fields; draw reads them afresh each
 * time, so later changes show.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() { return createAndInit<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith<LayerColor>([&](LayerColor& layer) { return layer.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith<LayerColor>([&](LayerColor& layer) { return layer.initWithColor(color, width, height); });
}

// Starts fully transparent, so draw submits nothing until the opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualifier matters: a plain init() here would mean LayerColor::init, which calls back
    // into this function without end. The window size set by Layer::init is replaced below.
    if (!Layer::init()) return false;
    cascadesColor_ = false;  // a black layer must not draw what lies on it black
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    Color4B c(getDisplayedColor(), getDisplayedOpacity());
    if (c.a == 0) return;
    const Size& s = contentSize_;
    Vertex quad[4] = {{transform.apply({0, 0}), c, {0, 0}},
                      {transform.apply({s.width, 0}), c, {1, 0}},
                      {transform.apply({0, s.height}), c, {0, 1}},
                      {transform.apply({s.width, s.height}), c, {1, 1}}};
    renderer.drawQuad(nullptr, quad, additive_ ? BlendMode::ADDITIVE : BlendMode::NORMAL);
}

} // namespace engine
