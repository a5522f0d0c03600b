#include "Lib/CaptureScreen.h"

#include "engine/ScreenCapture.h"

using namespace engine;

// The engine reads the drawn frame (top row first) and hands it over on the next frame.

template <class Result>
void ScreenCaptureOnce<Result>::start(ScreenCaptureOnce* capture, Callback callback) {
    capture->callback = std::move(callback);
    ScreenCapture::captureScreenImage([capture](Image* frame) {
        capture->onCaptureScreen(frame);
        capture->onCallBack();
    });
}

template <class Result>
void ScreenCaptureOnce<Result>::onCallBack() {
    if (callback) callback(captured.get());
    captured = nullptr;
    release();  // the reference create() gave the capture
}

template class ScreenCaptureOnce<Image>;
template class ScreenCaptureOnce<Texture2D>;

CaptureScreenImage* CaptureScreenImage::create(Callback callback) {
    auto* capture = new CaptureScreenImage();
    start(capture, std::move(callback));
    return capture;
}

CaptureScreen* CaptureScreen::create(Callback callback) {
    auto* capture = new CaptureScreen();
    start(capture, std::move(callback));
    return capture;
}
