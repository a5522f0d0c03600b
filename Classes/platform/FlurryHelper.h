#pragma once
// Flurry analytics through the host activity: every event's action text goes here as well.

#include <string>

class FlurryHelper {
public:
    static void trackingEvent(const std::string& name);
    static void trackingPageview(const std::string& name);
};
