#pragma once
// The scenes the game can switch to, registered with GameManager by number at start-up.

// Registers the factory of every scene that exists (0 main menu, 1 level map, 2 gameplay,
// 3 loading, 4 test). A number without a factory cannot be shown: switching to it is refused.
void registerGameScenes();
