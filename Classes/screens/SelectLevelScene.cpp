#include "screens/SelectLevelScene.h"

#include <utility>

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/BasePopup.h"
#include "Lib/Utilities.h"
#include "Lib/PopupManager.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "platform/NativeUtils.h"
#include "screens/BackKey.h"
#include "screens/PopupCoinShop.h"
#include "screens/PopupSelectItem.h"
#include "screens/SelectLevelLayer.h"

namespace {
constexpr const char* kPopupNames[] = {"show_shop", "hide_shop", "show_popup_item", "hide_popup_item"};
// After a level that asked for it, the booster popup opens this long after the map is shown.
constexpr float kBoosterPopupDelaySeconds = 2.0f;
}  // namespace

SelectLevelScene::SelectLevelScene() {
    PopupManager* popups = PopupManager::getInstance();
    popups->addListener(this, &SelectLevelScene::showShop, "show_shop");
    popups->addListener(this, &SelectLevelScene::hideShop, "hide_shop");
    popups->addListener(this, &SelectLevelScene::showSelectItem, "show_popup_item");
    popups->addListener(this, &SelectLevelScene::hideSelectItem, "hide_popup_item");
}

SelectLevelScene::~SelectLevelScene() {
    for (const char* name : kPopupNames) PopupManager::getInstance()->removeListener(this, name);
}

SelectLevelScene* SelectLevelScene::create() { return engine::createAndInit<SelectLevelScene>(); }

bool SelectLevelScene::init() {
    if (!Scene::init()) return false;
    NativeUtils::showAd();
    NativeUtils::setAdPosition(kAdPositionBottom);
    GameManager* game = GameManager::getInstance();
    if (game->getPreviousSceneId() == kSceneGameplay) {
        game->stopSound(kMusicMenus);
        game->playBackground(kMusicMenus);
    }

    layer = SelectLevelLayer::create();
    if (!layer) return false;
    addChild(layer);
    addPopups();

    if (LevelManager::getInstance()->getIsShowPopItem()) {
        runAction(engine::Sequence::create({engine::DelayTime::create(kBoosterPopupDelaySeconds), engine::CallFunc::create([] {
                                                PopupManager::getInstance()->showPopup("show_popup_item");
                                            })}));
    }
    // A level a screen asked for that the table refuses: said once the map is up.
    if (std::string refusal = LevelManager::getInstance()->takeLevelRefusal(); !refusal.empty()) {
        runAction(engine::CallFunc::create([refusal] { Utilities::pushLog(refusal.c_str()); }));
    }
    BackKey::attach(this, [this] { onBackKey(); });
    return true;
}

void SelectLevelScene::addPopups() {
    if ((selectItemPopup = PopupSelectItem::create())) addChild(selectItemPopup);
    if ((coinShopPopup = PopupCoinShop::create())) addChild(coinShopPopup);
}

// A dialog already up (or closing) is not opened again: a second opening would start over and
// forget what the player paid in this one.
void SelectLevelScene::showShop(engine::Ref*) {
    if (coinShopPopup && !coinShopPopup->isShow()) coinShopPopup->Show();
}

void SelectLevelScene::hideShop(engine::Ref*) {
    if (coinShopPopup) coinShopPopup->Hide();
}

void SelectLevelScene::showSelectItem(engine::Ref*) {
    // The delayed opening after a level finds the popup up when the player tapped a level first.
    if (selectItemPopup && !selectItemPopup->isShow()) selectItemPopup->Show();
}

void SelectLevelScene::hideSelectItem(engine::Ref*) {
    if (selectItemPopup) selectItemPopup->Hide();
}

void SelectLevelScene::onBackKey() {
    // The dialog on top closes first, as its close button does; the shop opens above the
    // booster popup.
    const std::pair<BasePopup*, engine::Menu*> dialogs[] = {
        {coinShopPopup, coinShopPopup ? static_cast<PopupCoinShop*>(coinShopPopup)->getMenu() : nullptr},
        {selectItemPopup, selectItemPopup ? static_cast<PopupSelectItem*>(selectItemPopup)->getMenu() : nullptr},
    };
    for (const auto& [dialog, menu] : dialogs) {
        if (!dialog || !dialog->isShow()) continue;
        if (!dialog->isClosing() && !BackKey::pressClose(menu)) dialog->Hide();
        return;
    }
    layer->backToTitle();
}
