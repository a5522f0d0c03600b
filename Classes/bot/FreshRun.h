#pragma once
// Starts a level the same way every time, whatever ran before: fresh progress, no music state
// left over, the play field of `level` (1-based) shown from the next frame, and the game's
// random numbers seeded with `seed`. Bots, recordings and replays start their runs with it.

void startFreshRun(int level, long seed);
