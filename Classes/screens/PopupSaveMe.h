#pragma once
// The out-of-moves dialog: PLAY ON (nine more moves or fifteen seconds) for 1500 coins, SKIP
// LEVEL for 1750, or close towards the lose dialog. It talks to the play field by notification:
// "saveme_playon", "saveme_skip", "saveme_close", and "show_shop" when the coins do not reach.

#include "Lib/BasePopup.h"

namespace engine { class Menu; }

constexpr int kPlayOnPrice = 1500;
constexpr int kSkipLevelPrice = 1750;

class PopupSaveMe : public BasePopup {
public:
    static PopupSaveMe* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    void Hide() override;
    void onSelected(engine::Node* sender);
    engine::Menu* getMenu() const { return menu; }

private:
    engine::Menu* menu = nullptr;
};
