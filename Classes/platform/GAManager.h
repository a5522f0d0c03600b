#pragma once
// Google Analytics through the platform: screen views and events.

#include <string>

#include "Singleton.h"

class GAManager : public Singleton<GAManager> {
public:
    // A screen view: googleTracking(name, "", "", "", 0).
    static void trackingScreen(const std::string& name);
    // An event: googleTracking("", category, action, label, value).
    static void trackingEvent(const std::string& category, const std::string& action,
                              const std::string& label, int value);
    // The platform side sets analytics up itself.
    static void initGoogleAnalytics();

private:
    friend class Singleton<GAManager>;
    GAManager() = default;
};
