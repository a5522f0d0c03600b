#include "Lib/CaptureScreen.h"

#include "engine/Image.h"
#include "engine/ScreenCapture.h"
#include "engine/Texture2D.h"

using namespace engine;

// The engine reads the drawn frame (top row first) and hands it over on the next frame.
// Both captures hold themselves from create until the call-back has run.

CaptureScreenImage* CaptureScreenImage::create(Callback callback) {
    auto* capture = new CaptureScreenImage();  // its one reference is the capture's own
    capture->callback = std::move(callback);
    ScreenCapture::captureScreenImage([capture](Image* image) {
        capture->onCaptureScreen(image);
        capture->onCallBack();
    });
    return capture;
}

void CaptureScreenImage::onCaptureScreen(Image* image) { captured = image; }

void CaptureScreenImage::onCallBack() {
    if (callback) callback(captured.get());
    captured = nullptr;
    release();
}

CaptureScreen* CaptureScreen::create(Callback callback) {
    auto* capture = new CaptureScreen();
    capture->callback = std::move(callback);
    ScreenCapture::captureScreenImage([capture](Image* image) {
        capture->onCaptureScreen(image);
        capture->onCallBack();
    });
    return capture;
}

void CaptureScreen::onCaptureScreen(Image* image) {
    captured = image ? Texture2D::createWithImage(image) : nullptr;
}

void CaptureScreen::onCallBack() {
    if (callback) callback(captured.get());
    captured = nullptr;
    release();
}
