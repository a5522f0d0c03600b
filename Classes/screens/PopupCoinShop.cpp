/*
 * Sells coin packages: init builds one button per product, a tap sends that product to the store,
 * and the coins are credited only when the store reports success. The package index ties it
 * together, serving as button tag, as position in the identifier list and as index into the coin
 * and price tables, so these must keep the same order. Opening and closing the shop also check for
 * exchanges to fulfil while the player is signed in.
 */
#include "screens/PopupCoinShop.h"

#include <cstdio>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "platform/IAPInventory.h"

using namespace engine;

namespace {
constexpr const char* kCategory = "UX_Shop";
constexpr const char* kIOSPurchased = "onPurchaseCompletedIOS";
constexpr int kMenuZ = 100;

// The type of value must suit the format, as %d needs an int and %f a double. Results are cut at
// 63 characters.
std::string formatted(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void refreshExchangesWhenSignedIn() {
    if (GameManager::getInstance()->isSignedIn) LevelManager::getInstance()->checkFulFillExchange();
}
}

PopupCoinShop::PopupCoinShop() {
    NotificationCenter::getInstance()->addObserver(this, kIOSPurchased, [this](Ref* object) { onPurchaseCompletedIOS(object); });
}

PopupCoinShop::~PopupCoinShop() {
    NotificationCenter::getInstance()->removeObserver(this, kIOSPurchased);
    // Matches the `this` given to purchaseItem as its last argument; the completion passed there
    // captures the shop by raw pointer.
    IAPInventory::getInstance()->withdrawCallbacks(this);
}

PopupCoinShop* PopupCoinShop::create() { return createAndInit<PopupCoinShop>(); }

int PopupCoinShop::packageIndexOf(const std::string& productId) {
    const auto& ids = IAPInventory::coinPackageIds();
    // Bounded by both the table and the list, so a result other than -1 is a valid index into the
    // coin and price tables. The third identifier gives 2, which stands for 4500 coins at $7.99.
    for (int i = 0; i < kCoinPackageCount && i < static_cast<int>(ids.size()); ++i)
        if (ids[static_cast<size_t>(i)] == productId) return i;
    return -1;
}

bool PopupCoinShop::init() {
    if (!BasePopup::init("box_shopcoin.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };

    menu = addMenu(kMenuZ);
    addCloseButton(menu, select);
    if (Sprite* title = Sprite::createWithSpriteFrameName("lb_shopcoin.png")) {
        title->setPosition(bw / 2, bh - 150);
        background->addChild(title, 2);
    }
    const auto& ids = IAPInventory::coinPackageIds();
    for (int i = 0; i < kCoinPackageCount && i < static_cast<int>(ids.size()); ++i) {
        MenuItemSprite* button = makeButton("btn_shop_coin_0.png", "btn_shop_coin_1.png", select);
        // A button that cannot be built leaves a gap, since positions follow i and the others keep
        // their places.
        if (!button) continue;
        const Size size = button->getContentSize();
        // With buttons 200 high, the centres lie 380, 580, 780 and 980 below the top edge.
        button->setPosition(bw / 2, bh - 380 - static_cast<float>(i) * size.height);
        if (Sprite* icon = Sprite::createWithSpriteFrameName("icon_coin.png")) {
            icon->setPosition(130, size.height / 2 + 5);
            button->addChild(icon);
        }
        if (Label* coins = Label::createWithBMFont("font_yellow.fnt", formatted("%d", kCoinPackageCoins[i]))) {
            coins->setPosition(330, size.height / 2 + 15);
            coins->setScale(0.8f);
            button->addChild(coins);
        }
        if (Label* price = Label::createWithBMFont("font_white.fnt",
                                                   formatted("$%.2f", static_cast<double>(kCoinPackagePrices[i])))) {
            price->setPosition(size.width / 2 + 220, size.height / 2 + 15);
            price->setScale(0.8f);
            button->addChild(price);
        }
        menu->addChild(button, 1, ids[static_cast<size_t>(i)]);
        // onSelected finds the package by this tag; the product name is compared there only with
        // "itemclose".
        button->setTag(i);
    }
    // kNoPackage is 4, one past the last index, so it cannot be mistaken for package 0.
    purchasedPackage = kNoPackage;
    setPopCloseType(kCloseControlsOnly);
    setVisible(false);
    return true;
}

void PopupCoinShop::Show() {
    trackButton(kCategory, "ShopShowed", "ShopShow");
    refreshExchangesWhenSignedIn();
    GameManager::getInstance()->playEffect("sounds/target_board.mp3");
    BasePopup::Show();
}

void PopupCoinShop::Hide() {
    // A second close while the first is under way (or once closed) changes nothing.
    if (!isShow() || isClosing()) return;
    // Past the guard, so a double tap on close is tracked and heard once.
    trackButton(kCategory, "ShopClosed", "ShopClosed");
    GameManager::getInstance()->playEffect("sounds/target_board_gone.mp3");
    BasePopup::Hide();
}

void PopupCoinShop::onSelected(Node* sender) {
    if (isClosing()) return;
    if (sender->getName() == "itemclose") {
        refreshExchangesWhenSignedIn();
        Hide();
        return;
    }
    const int index = sender->getTag();
    // Keeps a tag that belongs to no package from indexing past the tables.
    if (index < 0 || index >= kCoinPackageCount) return;
    const std::string click = formatted("ClickBuy: Package_%d", index);
    trackButton(kCategory, click.c_str(), click.c_str());
    // No coins are given here. The reply can come much later, even after the shop was closed, and
    // is handled in onPurchaseComplete.
    IAPInventory::getInstance()->purchaseItem(
        IAPInventory::coinPackageIds()[static_cast<size_t>(index)], true,
        [this](const std::string& productId, bool success) { onPurchaseComplete(productId, success); }, this);
}

void PopupCoinShop::onPurchaseComplete(const std::string& productId, bool success) {
    if (!success) return;
    // The index is looked up from the reported product, not from the last button tapped, so a late
    // reply credits the right package. An unknown product credits nothing.
    const int index = packageIndexOf(productId);
    if (index < 0) return;
    purchasedPackage = index;
    LevelManager::getInstance()->addCoin(kCoinPackageCoins[index]);
    // %f writes six decimals, so the first package is tracked as "PurchasePackage_0.990000".
    const std::string bought = formatted("PurchasePackage_%f", static_cast<double>(kCoinPackagePrices[index]));
    trackButton(kCategory, bought.c_str(), bought.c_str());
}

void PopupCoinShop::onPurchaseCompletedIOS(Ref*) {}
