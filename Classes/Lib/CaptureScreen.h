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

#include "engine/Ref.h"

namespace engine {
class Image;
class Texture2D;
}

class CaptureScreenImage : public engine::Ref {
public:
    using Callback = std::function<void(engine::Image*)>;
    // Starts a capture; the returned object is owned by the capture until it calls back.
    static CaptureScreenImage* create(Callback callback);

private:
    void onCaptureScreen(engine::Image* image);
    void onCallBack();

    Callback callback;
    engine::RefPtr<engine::Image> captured;
};

class CaptureScreen : public engine::Ref {
public:
    using Callback = std::function<void(engine::Texture2D*)>;
    static CaptureScreen* create(Callback callback);

private:
    void onCaptureScreen(engine::Image* image);
    void onCallBack();

    Callback callback;
    engine::RefPtr<engine::Texture2D> captured;
};
