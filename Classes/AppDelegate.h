#pragma once
// The game's side of the application lifecycle: start-up, background and foreground.

// The drawing surface the game asks the host for.
struct GLContextAttrs {
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0, stencilBits = 0;
};

class AppDelegate {
public:
    // The window a desktop host opens when it has none of its own: 1536 × 2048 shown at 0.3.
    static constexpr const char* kWindowTitle = "My Game";
    static constexpr float kWindowWidth = 1536;
    static constexpr float kWindowHeight = 2048;
    static constexpr float kWindowZoom = 0.3f;

    // Asks for 8 bits each of red, green, blue and alpha, 24 of depth and 8 of stencil.
    void initGLContextAttrs();
    static const GLContextAttrs& getGLContextAttrs();

    // The start-up: screen, search paths, art, animations, progress, then the main menu.
    bool applicationDidFinishLaunching();
    // Stops the frame loop and pauses all audio.
    void applicationDidEnterBackground();
    // Restarts them; while signed in, looks for coin packages waiting on the account service.
    void applicationWillEnterForeground();
};
