#pragma once
// The game on top of the headless engine, as the host starts it: its sprite sheets, animations
// and armatures loaded, its scenes registered, silent audio, the save in a data directory of its
// own (locked, as the host locks it). For harnesses that play.

#include <string>

namespace bq::fuzz {

// Idempotent. Leaves a fresh LevelManager over the level table of Resources/ and a fresh save
// in the returned directory.
const std::string& setUpGame();

// Runs `frames` frames of the director.
void stepFrames(int frames);

} // namespace bq::fuzz
