/*
 * Draws node trees into an offscreen texture, sized in pixels, that a child sprite shows in a node
 * sized in points. A drawing pass runs begin or beginWithClear, then visitNode for each tree, then
 * end. Two flags carry its state: begun_ says a pass is open, drawing_ that the SDL backend
 * accepted the texture as its target. The picture is read back on demand by newImage, which
 * saveToFile builds on.
 */
#include "engine/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
// Null when the current renderer is of another class, so callers test the result before use.
SdlRenderer* drawingBackend() { return dynamic_cast<SdlRenderer*>(Director::getInstance()->getRenderer()); }
} // namespace

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    return createWith<RenderTexture>(
        [&](RenderTexture& rt) { return rt.initWithSize(widthPoints, heightPoints); });
}

bool RenderTexture::initWithSize(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0 || !Node::init()) return false;
    float k = Director::getInstance()->getContentScaleFactor();
    // Points become pixels, rounded: 101 points at scale 1.5 give 152. The floor of 1 matters at
    // small scales, where 1 point at 0.25 would round to 0.
    int w = std::max(1, int(std::lround(float(widthPoints) * k))), h = std::max(1, int(std::lround(float(heightPoints) * k)));
    texture_ = Texture2D::createWithSize(w, h);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_.get());
    addChild(sprite_);
    setContentSize(Size(float(widthPoints), float(heightPoints)));
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    sprite_->setPosition(float(widthPoints) / 2, float(heightPoints) / 2);
    return true;
}

void RenderTexture::begin() {
    begun_ = true;
    SdlRenderer* backend = drawingBackend();
    drawing_ = backend && backend->beginTarget(texture_.get(), Director::getInstance()->getContentScaleFactor(), nullptr);
}

void RenderTexture::beginWithClear(const Color4B& color) {
    begun_ = true;
    SdlRenderer* backend = drawingBackend();
    drawing_ = backend && backend->beginTarget(texture_.get(), Director::getInstance()->getContentScaleFactor(), &color);
}

void RenderTexture::visitNode(Node* node) {
    if (!begun_ || !node) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The Null backend draws nothing but still counts what it was asked to draw.
    if (drawing_ || (renderer && renderer->isNull())) node->visit(*renderer, AffineTransform::IDENTITY);
}

void RenderTexture::end() {
    // endTarget pairs only with a beginTarget that succeeded. Both flags drop either way, so
    // visitNode does nothing until the next begin.
    if (drawing_) {
        if (SdlRenderer* backend = drawingBackend()) backend->endTarget();
    }
    drawing_ = false;
    begun_ = false;
}

void RenderTexture::clear(const Color4B& color) {
    beginWithClear(color);
    end();
}

void RenderTexture::render(Node* node, const Color4B& clearColor) {
    beginWithClear(clearColor);
    visitNode(node);
    end();
}

Image* RenderTexture::newImage() {
    SdlRenderer* backend = drawingBackend();
    // The readback has to come first, since the image is made from the texture's own pixel store.
    // A failure gives null, which saveToFile reports as false.
    if (!backend || !backend->readTargetPixels(texture_.get())) return nullptr;
    return Image::createWithRGBA(texture_->getPixels().data(), texture_->getPixelsWide(), texture_->getPixelsHigh());
}

bool RenderTexture::saveToFile(const std::string& fullPath) {
    Image* image = newImage();
    return image && image->saveToPng(fullPath);
}

} // namespace engine
