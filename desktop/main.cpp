// The desktop host's entry point.
#include "DesktopHost.h"

int main(int argc, char** argv) { return bq::desktop::runHost(argc, argv); }
