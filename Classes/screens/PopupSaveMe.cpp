/*
 * Offers two paid ways to go on after a level runs out, or a close button, and reports the choice
 * by notification instead of calling the play field. init names the buttons and onSelected matches
 * those names; the paid ones go through one local function that checks the coins, charges, posts
 * and hides. A choice that can't be paid for posts a shop request and leaves the dialog open, so
 * the player can tap again. Show and Hide add a sound to the base versions, so the closes started
 * in onSelected are heard too.
 */
#include "screens/PopupSaveMe.h"

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
constexpr int kItemZ = 10;
constexpr const char* kCategory = "UX_SaveMe";

void post(const char* name) { NotificationCenter::getInstance()->postNotification(name); }
}

PopupSaveMe* PopupSaveMe::create() { return createAndInit<PopupSaveMe>(); }

bool PopupSaveMe::init() {
    if (!BasePopup::init("box_outofmove.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;

    // Time-limited levels run out too; the title stays the same.
    if (Label* title = Label::createWithBMFont("font_yellow.fnt", "OUT OF MOVES!")) {
        title->setScale(0.7f);
        title->setPosition(bw / 2, bh / 2 + 350);
        background->addChild(title);
    }

    menu = Menu::create();
    menu->setPosition(0, 0);
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };
    auto priceButton = [&](const char* name, const char* caption, const char* iconFrame, float y) {
        MenuItemSprite* item = makeButton("btn_shop_coin_0.png", "btn_shop_coin_1.png", select);
        if (!item) return;
        // Only the two images are squashed, so the caption and icon added to the item keep their
        // proportions.
        for (Node* image : {item->getNormalImage(), item->getSelectedImage()})
            if (image) image->setScaleY(0.84f);
        const Size size = item->getContentSize();
        // Left of the price badge on the button's right end.
        addCaption(item, "font_button.fnt", caption, {size.width / 2 - 70, size.height / 2}, size.width - 300, 0.86f);
        if (Sprite* icon = Sprite::createWithSpriteFrameName(iconFrame)) {
            // Half the icon's own width in from the right edge puts its right side flush with the
            // button's.
            icon->setPosition(size.width - icon->getContentSize().width / 2, size.height / 2 - 20);
            item->addChild(icon);
        }
        item->setPosition(bw / 2, y);
        menu->addChild(item, kItemZ, name);
    };
    priceButton("skiplevel", "SKIP LEVEL", "key_skiplevel.png", 400);
    // A timetype of 0 leads to the extra-time icon, other values to the extra-move one.
    bool moveLimited = LevelManager::getInstance()->getMapData().timetype != 0;
    priceButton("playon", "PLAY ON", moveLimited ? "extra_move.png" : "extra_time.png", 700);
    addCloseButton(menu, select, "close", kItemZ);
    background->addChild(menu);
    setPopCloseType(kCloseControlsOnlyLevelEnd);
    return true;
}

void PopupSaveMe::Show() {
    GameManager::getInstance()->playEffect("sounds/target_board.mp3");
    BasePopup::Show();
}

void PopupSaveMe::Hide() {
    GameManager::getInstance()->playEffect("sounds/target_board_gone.mp3");
    BasePopup::Hide();
}

void PopupSaveMe::onSelected(Node* sender) {
    // A second tap while the dialog closes (paying twice, say) does nothing.
    if (isClosing()) return;
    LevelManager* levels = LevelManager::getInstance();
    const int coins = levels->getSaveData().currcoin;
    // A paid choice: the shop when the coins fall short, else paid for, told and closed.
    auto buy = [&](int price, const char* action, const char* label, const char* notification) {
        // Having exactly the price is enough. With 1600 coins PLAY ON at 1500 goes through and
        // leaves 100, while SKIP LEVEL at 1750 posts the shop request and takes nothing.
        if (coins < price) {
            post("show_shop");
            return;
        }
        NativeUtils::hideAd();
        trackButton(kCategory, action, label);
        levels->addCoin(-price);
        post(notification);
        Hide();
    };
    const std::string& name = sender->getName();
    if (name == "skiplevel") {
        buy(kSkipLevelPrice, "goSkipLevelOK", "SkipLevelOK", "saveme_skip");
    } else if (name == "playon") {
        buy(kPlayOnPrice, "goPlayonOK", "PlayonOK", "saveme_playon");
    } else if (name == "close") {
        trackButton(kCategory, "goQuitSaveMe", "QuitSaveMe");
        Hide();
        post("saveme_close");
    }
}
