#pragma once
// The platform side's replies, as the native methods receive them: the Android build's JNI
// exports (JniNatives.cpp) convert their Java arguments and call these; the desktop platform
// calls them directly. They may be called from any thread: the replies reach the game's
// call-backs on the main thread, at the start of the next frame.

#include <string>
#include <vector>

class NativeCallbacks {
public:
    // nativeQueryIAPItems: product i is (ids[i], info = third[i], extraInfo = second[i],
    // owned = flags[i]) for every index of `ids`; an entry missing from a shorter array reads
    // as empty text or false. Then doneQueryItems().
    static void nativeQueryIAPItems(const std::vector<std::string>& ids, const std::vector<std::string>& second,
                                    const std::vector<std::string>& third, const std::vector<bool>& flags);
    // nativePurchaseItem → IAPInventory::donePurchaseItem.
    static void nativePurchaseItem(const std::string& productId, bool success);
    // nativeFBShareDialog → FacebookAgent::doneShareDialog.
    static void nativeFBShareDialog(bool shared);
};
