// The desktop host's entry point: the game in a window, or headless.
#include "DesktopHost.h"
#include "GameApplication.h"

int main(int argc, char** argv) { return bq::desktop::runHost(argc, argv, bq::desktop::makeGameApplication()); }
