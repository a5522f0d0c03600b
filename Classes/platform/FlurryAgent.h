#pragma once
// Flurry events, plain or with parameters.

#include <map>
#include <string>

class FlurryAgent {
public:
    // The same call as FlurryHelper::trackingEvent.
    static void logEvent(const std::string& name);
    // flurryTracking(name, keys, values): the two arrays in the map's key order.
    static void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters);
};
