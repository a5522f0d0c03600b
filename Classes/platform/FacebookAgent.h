#pragma once
// Facebook sharing through the host activity.

#include <functional>
#include <string>

#include "Singleton.h"

class FacebookAgent : public Singleton<FacebookAgent> {
public:
    using ShareCallback = std::function<void(bool shared)>;

    // Deletes the instance; the next getInstance() makes a fresh one.
    static void release() { resetForTests(); }

    // Installs `callback` (replacing the previous one) and opens the share dialog.
    void shareDialog(const std::string& text1, const std::string& text2, ShareCallback callback);
    void openPage();

    // The platform's answer to the dialog (main thread).
    void doneShareDialog(bool shared);
    bool hasShareCallback() const { return static_cast<bool>(onShared); }

private:
    friend class Singleton<FacebookAgent>;
    FacebookAgent() = default;
    ShareCallback onShared;
};
