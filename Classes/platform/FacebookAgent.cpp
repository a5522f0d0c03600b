/*
 * Opens the share dialog and the Facebook page through the host activity, and passes the dialog's
 * answer to the stored callback.
 */
#include "platform/FacebookAgent.h"

#include "platform/JniHelpers.h"
#include "platform/PlatformClasses.h"

void FacebookAgent::shareDialog(const std::string& text1, const std::string& text2, ShareCallback callback) {
    onShared = std::move(callback);
    JniHelpers::jniCommonVoidCall("shareDialog", kHostActivityClass, text1, text2);
}

void FacebookAgent::openPage() { JniHelpers::jniCommonVoidCall("openFacebookPage", kHostActivityClass); }

void FacebookAgent::doneShareDialog(bool shared) {
    // Runs a copy, so the callback may start another share, which replaces onShared.
    if (ShareCallback callback = onShared) callback(shared);
}
