#pragma once
// The game as the in-process benchmarks run it: started once, headless, drawing off, saves in a
// throwaway directory.

#include <string>

namespace engine { class Texture2D; }

namespace bq::bench {
void startGameOnce();
// A fresh directory /tmp/bq-bench-<what>-XXXXXX for what a benchmark writes, removed with
// everything in it when the benchmark program ends.
std::string throwawayDirectory(const std::string& what);
// A 32 × 32 soft disc (autoreleased), so blending does real work in the drawing benchmarks.
engine::Texture2D* softDiscTexture();
}
