#pragma once
// One-shot captures of the drawn screen.
//
// A capture asked for during a frame reads that frame once it is drawn and calls back on the next
// frame (on the main thread). On the SDL backend the result holds the frame's pixels; on the
// Null backend it has the frame's size and transparent pixels. A failed read calls back with null.

#include <functional>
#include <string>

namespace engine {

class Image;
class Texture2D;

namespace ScreenCapture {

void captureScreenImage(std::function<void(Image*)> callback);
void captureScreenTexture(std::function<void(Texture2D*)> callback);
// Writes the next drawn frame to a PNG file; `callback` (optional) learns whether it worked.
void captureScreenToFile(const std::string& fullPath, std::function<void(bool)> callback = nullptr);

} // namespace ScreenCapture

} // namespace engine
