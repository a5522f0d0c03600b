#pragma once
// The coin shop: four coin packages bought with real money through the store. A tap on a package
// asks the store for it; each approved purchase credits the package's coins, as the game's own
// table has them (never what the store's reply might say). Declined or cancelled purchases
// change nothing and show nothing.
//
// The level map and the HUD each own one. The store keeps one purchase call-back, the one
// installed last; the shop withdraws its own when it goes away, so a reply arriving after the
// owning screen was left is dropped rather than reaching a destroyed shop. While the shop lives,
// a purchase that completes after it was closed is still credited.

#include <string>

#include "Lib/BasePopup.h"

namespace engine { class Menu; }

constexpr int kCoinPackageCount = 4;
// By package index, in the order of IAPInventory::coinPackageIds(): coins granted and the price
// shown in dollars.
constexpr int kCoinPackageCoins[kCoinPackageCount] = {500, 2200, 4500, 11000};
constexpr float kCoinPackagePrices[kCoinPackageCount] = {0.99f, 3.99f, 7.99f, 19.99f};

class PopupCoinShop : public BasePopup {
public:
    // No package reported yet.
    static constexpr int kNoPackage = kCoinPackageCount;

    PopupCoinShop();
    ~PopupCoinShop() override;
    static PopupCoinShop* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    void Hide() override;
    // The close button ("itemclose") or package button i (tag i, named by its product identifier).
    void onSelected(engine::Node* sender);
    // The store's report of a purchase (main thread).
    void onPurchaseComplete(const std::string& productId, bool success);
    // Purchases on that platform report through the store bridge instead; nothing to do here.
    void onPurchaseCompletedIOS(engine::Ref* object);

    // The package index of a product identifier, or -1.
    static int packageIndexOf(const std::string& productId);

    engine::Menu* getMenu() const { return menu; }
    int getPurchasedPackage() const { return purchasedPackage; }

private:
    engine::Menu* menu = nullptr;
    int32_t purchasedPackage = kNoPackage;
};
