#pragma once
// The game as the in-process benchmarks run it: started once, headless, drawing off, saves in a
// throwaway directory.

namespace bq::bench {
void startGameOnce();
}
