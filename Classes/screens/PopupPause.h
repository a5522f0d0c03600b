#pragma once
// The pause dialog: CONTINUE, RESTART, QUIT! and the effects and music switches. A touch outside
// it closes it without resuming the level.

#include "Lib/BasePopup.h"

namespace engine { class Menu; }
class EventPause;

class PopupPause : public BasePopup {
public:
    static PopupPause* create();
    using BasePopup::init;
    bool init() override;
    void setEventHud(EventPause* hud) { eventHud = hud; }
    void onSelected(engine::Node* sender);
    engine::Menu* getMenu() const { return menu; }

private:
    engine::Menu* menu = nullptr;
    EventPause* eventHud = nullptr;
};
