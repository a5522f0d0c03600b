#pragma once
// Stands in for the platform side while a test runs: records the advert calls and positions, the
// pages the game opens and the analytics it sends through the JNI bridge (Google Analytics events
// and screen views, Flurry names).

#include <memory>
#include <string>
#include <vector>

#include "engine/JniBridge.h"
#include "engine/JniHostRegistry.h"
#include "platform/PlatformClasses.h"

namespace bq::test {

struct AnalyticsEvent {
    std::string category, action, label;
    long value = 0;
    bool operator==(const AnalyticsEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AnalyticsEvent& e) {
    return out << "{" << e.category << ", " << e.action << ", " << e.label << ", " << e.value << "}";
}

class PlatformRecorder {
public:
    PlatformRecorder() : registry(std::make_shared<engine::JniHostRegistry>()) {
        using engine::JniArguments;
        using engine::JniValue;
        for (const char* advert : {"showAd", "hideAd", "showInterstitialAd"})
            registry->registerStaticMethod(kNativeUtilsClass, advert, "()V", [this, advert](const JniArguments&) {
                adverts.emplace_back(advert);
                return JniValue();
            });
        registry->registerStaticMethod(kNativeUtilsClass, "setAdPosition", "(I)V", [this](const JniArguments& a) {
            adPositions.push_back(a[0].asInt());
            return JniValue();
        });
        registry->registerStaticMethod(kNativeUtilsClass, "rateApp", "()V", [this](const JniArguments&) {
            pages.emplace_back("rate");
            return JniValue();
        });
        registry->registerStaticMethod(kNativeUtilsClass, "openURL", "(Ljava/lang/String;)V", [this](const JniArguments& a) {
            pages.push_back(a[0].asString());
            return JniValue();
        });
        registry->registerStaticMethod(
            kNativeUtilsClass, "googleTracking",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
            [this](const JniArguments& a) {
                if (a[0].asString().empty())
                    events.push_back({a[1].asString(), a[2].asString(), a[3].asString(), static_cast<long>(a[4].asLong())});
                else
                    screens.push_back(a[0].asString());
                return JniValue();
            });
        registry->registerStaticMethod(kHostActivityClass, "flurryTracking", "(Ljava/lang/String;)V",
                                       [this](const JniArguments& a) {
                                           flurry.push_back(a[0].asString());
                                           return JniValue();
                                       });
        engine::JniBridge::setBackend(registry);
    }
    ~PlatformRecorder() { engine::JniBridge::setBackend(nullptr); }
    PlatformRecorder(const PlatformRecorder&) = delete;
    PlatformRecorder& operator=(const PlatformRecorder&) = delete;

    int advertCount(const std::string& call) const {
        int n = 0;
        for (const auto& a : adverts) n += a == call;
        return n;
    }
    void clear() {
        adverts.clear();
        events.clear();
        flurry.clear();
        screens.clear();
        pages.clear();
        adPositions.clear();
    }

    std::vector<std::string> adverts;     // "showAd", "hideAd", "showInterstitialAd", in order
    std::vector<AnalyticsEvent> events;   // Google Analytics events (screen views left out)
    std::vector<std::string> flurry;      // Flurry event names
    std::vector<int> adPositions;         // banner positions asked for
    std::vector<std::string> screens;     // Google Analytics screen views
    std::vector<std::string> pages;       // "rate" for the store's rating page, else the address opened

private:
    std::shared_ptr<engine::JniHostRegistry> registry;
};

} // namespace bq::test
