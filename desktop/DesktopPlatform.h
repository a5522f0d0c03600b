#pragma once
// The desktop's platform side: what the Android application's Java classes do on a device, done
// by the host under the same classes, method names and signatures (engine JniHostRegistry).
//
// - adverts: the banner is a yellow "AD" strip at the top or bottom of the running scene; the
//   full-screen advert covers the screen, swallowing touches, and closes itself after 1.5 s;
// - rating, links, game services and tweets are written to standard output;
// - analytics go to "<data dir>/analytics.jsonl", one JSON object per event (time, kind, fields);
// - Facebook sharing is answered "not shared";
// - a sandbox store answers queries and purchases after 0.5 s of frame time, approving,
//   declining or cancelling every purchase, through the same native call-backs as a device.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/JniHostRegistry.h"
#include "engine/Ref.h"

namespace engine {
class Node;
}

namespace bq::desktop {

// How the sandbox store answers purchases ("--store approve|decline|cancel").
enum class StoreMode { APPROVE, DECLINE, CANCEL };
std::optional<StoreMode> parseStoreMode(const std::string& text);
const char* storeModeName(StoreMode mode);

class DesktopPlatform {
public:
    struct Options {
        std::string dataDir;  // where analytics.jsonl is written (created when missing)
        StoreMode storeMode = StoreMode::APPROVE;
        float storeDelaySeconds = 0.5f;
        float interstitialSeconds = 1.5f;
        // Where the log lines go; standard output when unset.
        std::function<void(const std::string& line)> log;
    };

    static constexpr float kBannerHeight = 192;  // a phone banner's share of the design width
    static constexpr int kAdvertZ = 1 << 20;     // above everything a scene holds

    explicit DesktopPlatform(Options options);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // The registry holding every host implementation; install it as the bridge's backend.
    const std::shared_ptr<engine::JniHostRegistry>& getRegistry() const { return registry_; }
    std::string getAnalyticsPath() const;

    // The advert nodes while they are showing (null otherwise), for tests and screenshots.
    engine::Node* getBanner() const;
    engine::Node* getInterstitial() const;
    // Closes a full-screen advert still showing at once. A bot's run ends with it, so the next
    // run starts with nothing of the last one over its board, in one process or in several.
    void closeInterstitial();

private:
    struct Pending {
        float remaining;
        std::function<void()> deliver;
    };

    void registerMethods();
    void say(const std::string& line) const;
    void appendAnalytics(const std::string& kind, const std::string& fieldsJson);
    void later(std::function<void()> deliver);
    void ensureTicking();
    void tick(float dt);
    void placeBanner();
    void placeInterstitial(float dt);

    Options options_;
    std::shared_ptr<engine::JniHostRegistry> registry_;
    bool bannerWanted_ = false;
    int adPosition_ = 1;  // kAdPositionBottom
    engine::RefPtr<engine::Node> banner_;
    engine::RefPtr<engine::Node> interstitial_;
    float interstitialLeft_ = 0;
    std::vector<Pending> pending_;
    bool analyticsFailed_ = false;
};

// Installs the desktop platform side as the JNI bridge's backend (replacing any installed
// before). An empty `dataDir` means the engine's writable directory.
void installDesktopPlatform(const std::string& dataDir, StoreMode mode);
DesktopPlatform* installDesktopPlatform(DesktopPlatform::Options options);
// The installed platform side, or null.
DesktopPlatform* getDesktopPlatform();
// Removes it again (tests).
void uninstallDesktopPlatform();

} // namespace bq::desktop
