#pragma once
// Scene 1, the level map: the map layer, the booster popup and the coin shop. The popups open
// and close through the notifications "show_popup_item", "hide_popup_item", "show_shop" and
// "hide_shop"; after a level whose end asked for it, the booster popup opens by itself 2 s
// after the map is shown.

#include "engine/Scene.h"

class BasePopup;
class SelectLevelLayer;

class SelectLevelScene : public engine::Scene {
public:
    SelectLevelScene();
    ~SelectLevelScene() override;
    static SelectLevelScene* create();
    bool init() override;

    void showShop(engine::Ref* object);
    void hideShop(engine::Ref* object);
    void showSelectItem(engine::Ref* object);
    void hideSelectItem(engine::Ref* object);
    // The back key: closes the dialog that is open, or goes back to the title.
    void onBackKey();

    SelectLevelLayer* getLayer() const { return layer; }
    BasePopup* getSelectItemPopup() const { return selectItemPopup; }
    BasePopup* getCoinShopPopup() const { return coinShopPopup; }

private:
    // The booster popup and the coin shop, created once and added hidden above the map.
    void addPopups();

    SelectLevelLayer* layer = nullptr;
    BasePopup* selectItemPopup = nullptr;
    BasePopup* coinShopPopup = nullptr;
};
