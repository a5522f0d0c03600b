#pragma once
// CaptureScreen / CaptureScreenImage: one capture of the screen as drawn, delivered to a
// call-back on the next frame (on the main thread) as a texture or an image.
//
//     CaptureScreen::create([frame](engine::Texture2D* shot) { frame->setCenterDirectorAddBack(shot, true); });
//
// The frame being drawn when the capture is asked for (or the next one, when asked between
// frames) is read once all of it is drawn; rows run top-down, 8 bits per channel, not
// premultiplied. A frame that cannot be read calls back with null. Each object keeps itself
// alive from `create` until it has called back: callers need not hold it.

#include <functional>

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

// The capture of one frame as a `Result` (an image or a texture).
template <class Result>
class ScreenCaptureOnce : public engine::Ref {
public:
    using Callback = std::function<void(Result*)>;

protected:
    // Asks the engine for the frame; the object's one reference is the capture's own.
    static void start(ScreenCaptureOnce* capture, Callback callback);
    // The result made from the frame's pixels (null when they could not be read).
    virtual engine::RefPtr<Result> convert(engine::Image* frame) = 0;

private:
    void onCaptureScreen(engine::Image* frame) { captured = frame ? convert(frame) : nullptr; }
    void onCallBack();

    Callback callback;
    engine::RefPtr<Result> captured;
};

class CaptureScreenImage : public ScreenCaptureOnce<engine::Image> {
public:
    static CaptureScreenImage* create(Callback callback);

protected:
    engine::RefPtr<engine::Image> convert(engine::Image* frame) override { return frame; }
};

class CaptureScreen : public ScreenCaptureOnce<engine::Texture2D> {
public:
    static CaptureScreen* create(Callback callback);

protected:
    engine::RefPtr<engine::Texture2D> convert(engine::Image* frame) override {
        return engine::Texture2D::createWithImage(frame);
    }
};
