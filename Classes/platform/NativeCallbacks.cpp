/*
 * Packs each reply from the platform into a closure that owns copies of its data and queues it
 * with the Director, so the inventory and the Facebook agent are touched only when the closure
 * runs.
 */
#include "platform/NativeCallbacks.h"

#include "engine/Director.h"
#include "platform/FacebookAgent.h"
#include "platform/IAPInventory.h"

namespace {

// Returns by value because the fallback T{} is a temporary and std::vector<bool> has no real bool
// elements to refer to.
template <class T>
T at(const std::vector<T>& values, size_t index) {
    return index < values.size() ? values[index] : T{};
}

void onMainThread(std::function<void()> function) {
    engine::Director::getInstance()->runOnMainThread(std::move(function));
}

} // namespace

void NativeCallbacks::nativeQueryIAPItems(const std::vector<std::string>& ids, const std::vector<std::string>& second,
                                          const std::vector<std::string>& third, const std::vector<bool>& flags) {
    std::vector<SkuItem> products;
    products.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        products.push_back(SkuItem{ids[i], at(third, i), at(second, i), at(flags, i)});
    // The list moves into the closure, which outlives this call. Entries are stored before
    // doneQueryItems(), so the query call-back finds them up to date.
    onMainThread([products = std::move(products)] {
        IAPInventory* inventory = IAPInventory::getInstance();
        for (const SkuItem& product : products) inventory->addSkuDetail(product);
        inventory->doneQueryItems();
    });
}

void NativeCallbacks::nativePurchaseItem(const std::string& productId, bool success) {
    onMainThread([productId, success] { IAPInventory::getInstance()->donePurchaseItem(productId, success); });
}

void NativeCallbacks::nativeFBShareDialog(bool shared) {
    onMainThread([shared] { FacebookAgent::getInstance()->doneShareDialog(shared); });
}
