#pragma once
// The desktop host: parses the command line and runs the game in a window or headless.

namespace bq::desktop {

// Returns the process exit code (2 for bad options).
int runHost(int argc, char** argv);

} // namespace bq::desktop
