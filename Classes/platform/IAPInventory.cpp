/*
 * Keeps a table of shop items by product id and hands queries, purchases and consumption to the
 * native side. init seeds the table with the coin packages, and addSkuDetail fills in the details.
 * One query callback and one purchase callback are held at a time, each with its owner, until
 * replaced or withdrawn.
 */
#include "platform/IAPInventory.h"

#include "engine/JniBridge.h"
#include "platform/PlatformClasses.h"

const std::vector<std::string>& IAPInventory::coinPackageIds() {
    static const std::vector<std::string> ids = {
        "com.tarnwix.bramblequox.packagecoin1",
        "com.tarnwix.bramblequox.packagecoin2",
        "com.tarnwix.bramblequox.packagecoin3",
        "com.tarnwix.bramblequox.packagecoin4",
    };
    return ids;
}

bool IAPInventory::init() {
    for (const std::string& id : coinPackageIds()) items[id] = SkuItem{id, "", "", false};
    return true;
}

void IAPInventory::queryInventory(QueryCallback callback, const void* owner) {
    onQueried = std::move(callback);
    queryOwner = owner;
    std::vector<std::string> ids;
    // Asks about whatever the table holds now, so init has to run first for the coin packages to
    // be included.
    for (const auto& [id, item] : items) ids.push_back(id);
    engine::JniBridge::call(kNativeUtilsClass, "queryIAPItems", "([Ljava/lang/String;Z)V", std::move(ids), true);
}

SkuItem IAPInventory::getSku(const std::string& productId) const {
    auto it = items.find(productId);
    // An unknown id yields a default item and is not added to the table.
    return it == items.end() ? SkuItem{} : it->second;
}

void IAPInventory::purchaseItem(const std::string& productId, bool consumable, PurchaseCallback callback,
                                const void* owner) {
    // A lasting item counts as owned from the request on; donePurchaseItem takes that back when
    // the purchase fails.
    if (!consumable) {
        SkuItem& item = items[productId];
        item.productId = productId;
        item.owned = true;
    }
    onPurchased = std::move(callback);
    purchaseOwner = owner;
    engine::JniBridge::call(kNativeUtilsClass, "purchaseIAPItem", "(Ljava/lang/String;Z)V", productId, consumable);
}

void IAPInventory::consumeItem(const std::string& productId) {
    auto it = items.find(productId);
    // Only a known item is marked, but the native call is made either way.
    if (it != items.end()) it->second.owned = false;
    engine::JniBridge::call(kNativeUtilsClass, "consumeIAPItem", "(Ljava/lang/String;)V", productId);
}

void IAPInventory::addSkuDetail(const SkuItem& item) {
    SkuItem& entry = items[item.productId];
    entry.productId = item.productId;
    entry.info = item.info;
    entry.extraInfo = item.extraInfo;
    entry.owned = item.owned;
}

void IAPInventory::withdrawCallbacks(const void* owner) {
    // An unset owner is null as well, so without this check a null argument would match callbacks
    // registered without an owner and clear them.
    if (!owner) return;
    if (purchaseOwner == owner) {
        onPurchased = nullptr;
        purchaseOwner = nullptr;
    }
    if (queryOwner == owner) {
        onQueried = nullptr;
        queryOwner = nullptr;
    }
}

void IAPInventory::doneQueryItems() {
    // A copy runs, so the call-back may replace or withdraw itself.
    if (QueryCallback callback = onQueried) callback();
}

void IAPInventory::donePurchaseItem(const std::string& productId, bool success) {
    if (!success) {
        // Adds the entry if the id is new, so a failed purchase is on record as not owned before
        // the callback runs.
        SkuItem& item = items[productId];
        item.productId = productId;
        item.owned = false;
    }
    if (PurchaseCallback callback = onPurchased) callback(productId, success);
}
