// The desktop host's entry point: the game in a window, or headless.
#include "DesktopHost.h"
#ifdef BQ_WITH_GAMEPLAY
#include "GameApplication.h"
#endif

int main(int argc, char** argv) {
#ifdef BQ_WITH_GAMEPLAY
    return bq::desktop::runHost(argc, argv, bq::desktop::makeGameApplication());
#else
    return bq::desktop::runHost(argc, argv);
#endif
}
