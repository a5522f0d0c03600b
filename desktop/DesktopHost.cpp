#include "DesktopHost.h"

#include <cstdio>

#include "engine/Director.h"

namespace bq::desktop {

int runHost(int, char**) {
    // Placeholder until the window and the game's scenes exist.
    engine::Director::getInstance()->stepFrames(1);
    std::puts("bramblequox: nothing to show yet");
    return 0;
}

} // namespace bq::desktop
