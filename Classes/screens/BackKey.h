#pragma once
// The back key (Esc on the desktop) on each screen: in a level it pauses, on the level map it
// goes back to the title, on the title it ends the game.

#include <functional>

namespace engine {
class Menu;
class Node;
}
class GameplayScene;

namespace BackKey {

// Runs `onBack` each time the back key goes down while `node` is in the running scene.
void attach(engine::Node* node, std::function<void()> onBack);

// Presses the dialog button named "itemclose" in `menu`, as a finger would; false when there is none.
bool pressClose(engine::Menu* menu);

// The back key in a level: opens the pause popup as the pause button does; on the open pause
// popup it continues the level as CONTINUE does; on the coin shop it closes the shop. While any
// other dialog is up it does nothing (the hint bubble of the first levels is not one).
void pauseLevel(GameplayScene* scene);

}  // namespace BackKey
