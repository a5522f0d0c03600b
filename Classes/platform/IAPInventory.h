#pragma once
// The in-app purchase inventory: the products the game sells, and the single call-back slots the
// store's replies are delivered to.
//
// Requests go to "com/googleplay/services/NativeUtils"; its replies come back through the native
// methods (NativeCallbacks) on the main thread. Each slot holds the call-back installed last; a
// reply that finds its slot empty is dropped. A call-back is installed with an owner (the
// object it is bound to), and the owner withdraws it before it goes away, so a reply that comes
// late never reaches a destroyed object.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Singleton.h"
#include "platform/SkuItem.h"

class IAPInventory : public Singleton<IAPInventory> {
public:
    using PurchaseCallback = std::function<void(const std::string& productId, bool success)>;
    using QueryCallback = std::function<void()>;

    // The four coin packages, in the store's identifiers.
    static const std::vector<std::string>& coinPackageIds();

    // Deletes the instance; the next getInstance() makes a fresh one.
    static void release() { resetForTests(); }
    // Starts with the four coin packages, none owned.
    bool init() override;

    // Installs `callback` for the reply and asks the store about every product in `items`.
    void queryInventory(QueryCallback callback, const void* owner = nullptr);
    // A copy of the product's entry, or an empty item when there is none.
    SkuItem getSku(const std::string& productId) const;
    // A non-consumable product is marked owned at once. `callback` replaces the purchase
    // call-back and stays installed for later reports.
    void purchaseItem(const std::string& productId, bool consumable, PurchaseCallback callback,
                      const void* owner = nullptr);
    void consumeItem(const std::string& productId);
    // Copies the item's texts and owned flag into its entry (made when missing).
    void addSkuDetail(const SkuItem& item);

    // Empties the slots `owner` filled; slots filled since by someone else are kept. A null
    // owner withdraws nothing.
    void withdrawCallbacks(const void* owner);
    bool hasPurchaseCallback() const { return static_cast<bool>(onPurchased); }
    bool hasQueryCallback() const { return static_cast<bool>(onQueried); }

    // The store's replies (main thread).
    void doneQueryItems();
    void donePurchaseItem(const std::string& productId, bool success);

    const std::map<std::string, SkuItem>& getItems() const { return items; }

private:
    friend class Singleton<IAPInventory>;
    IAPInventory() = default;

    std::map<std::string, SkuItem> items;
    PurchaseCallback onPurchased;
    QueryCallback onQueried;
    const void* purchaseOwner = nullptr;
    const void* queryOwner = nullptr;
};
