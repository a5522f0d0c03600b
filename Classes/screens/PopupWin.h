#pragma once
// The win dialog, built when the level has been won: up to three stars landing at 1, 2 and 3 s
// with a sound, a burst and a flash; the run's score and the best score stored before it; menu,
// replay and next buttons, which store the result and go to the level map.

#include "Lib/BasePopup.h"

namespace engine { class Menu; }

class PopupWin : public BasePopup {
public:
    static PopupWin* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    void todoAfterShow() override;
    void onSelected(engine::Node* sender);
    // A won star has landed.
    void onParticle(engine::Node* star);
    void goRemove() {}
    engine::Menu* getMenu() const { return menu; }

private:
    engine::Menu* menu = nullptr;
};
