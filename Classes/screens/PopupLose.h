#pragma once
// The lose dialog: replay the level (from the level map's booster choice) or back to the map.

#include "Lib/BasePopup.h"

namespace engine { class Menu; }

class PopupLose : public BasePopup {
public:
    static PopupLose* create();
    using BasePopup::init;
    bool init() override;
    void todoAfterShow() override;
    void onSelected(engine::Node* sender);
    engine::Menu* getMenu() const { return menu; }

private:
    engine::Menu* menu = nullptr;
};
